#pragma once

#include "onboarding/Capability.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace ph::onboarding {

// The readiness rows the onboarding shows: always the five capabilities in
// build order; an update changes the rows whose capability changed.
class CapabilityListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the onboarding state")
    Q_PROPERTY(int armedCount READ armedCount NOTIFY summaryChanged)
    Q_PROPERTY(QString nextToUnlock READ nextToUnlock NOTIFY summaryChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        PromiseRole,
        StateRole, // "capabilityState": "armed", "partial", "notYet"
        HaveRole,
        WantRole,
        UnlockRole, // empty when none
        IsFirstRole, // the first row draws no hairline above it
    };
    Q_ENUM(Role)

    explicit CapabilityListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Capability> &capabilities() const { return m_rows; }
    int armedCount() const { return int(Capability::armedCount(m_rows)); }
    // The id of the capability to unlock next; empty when none.
    QString nextToUnlock() const;

    void update(const std::optional<records::OnboardingReport> &report, bool micGranted, bool systemAudioGranted,
                bool dictionarySeeded);

signals:
    void summaryChanged();

private:
    QList<Capability> m_rows;
};

} // namespace ph::onboarding
