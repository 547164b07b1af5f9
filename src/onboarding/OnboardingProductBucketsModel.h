#pragma once

#include "onboarding/OnboardingState.h"
#include "records/OnboardingReport.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace ph::onboarding {

// The product buckets the report offers, in its order, with whether each is
// chosen. A bucket is chosen by its name.
class BucketListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the product buckets screen's model")
public:
    enum Role { NameRole = Qt::UserRole + 1, DescriptionRole, HasDescriptionRole, IsSelectedRole };

    explicit BucketListModel(QObject *parent = nullptr);

    const QList<records::ProductBucket> &buckets() const { return m_buckets; }
    // A list that only grew at its end inserts the new rows; any other change
    // replaces the list.
    void setBuckets(const QList<records::ProductBucket> &buckets);
    void setSelected(const QSet<QString> &selected);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<records::ProductBucket> m_buckets;
    QSet<QString> m_selected;
};

// The product buckets step: which of the report's buckets the seller sells,
// a bucket the analysis missed (the add form), Continue and the skip.
//
// Names typed into the form are trimmed of spaces and tabs, both when they
// are added and when Continue sends them. A failed add keeps the texts and
// the form open. Add, Continue and the skip do nothing while an operation of
// the state is running.
class OnboardingProductBucketsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ onboarding WRITE setOnboarding NOTIFY changed)
    Q_PROPERTY(ph::onboarding::BucketListModel *buckets READ buckets CONSTANT)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool showCustomField READ showCustomField WRITE setShowCustomField NOTIFY changed)
    Q_PROPERTY(QString customName READ customName WRITE setCustomName NOTIFY changed)
    Q_PROPERTY(QString customDesc READ customDesc WRITE setCustomDesc NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(bool showsEmptyNotice READ showsEmptyNotice NOTIFY changed)
    Q_PROPERTY(bool showsSkip READ showsSkip NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    explicit OnboardingProductBucketsModel(QObject *parent = nullptr);

    OnboardingState *onboarding() const { return m_state; }
    void setOnboarding(OnboardingState *state);
    BucketListModel *buckets() const { return m_buckets; }
    int selectedCount() const { return int(m_selected.size()); }
    const QSet<QString> &selected() const { return m_selected; }
    bool showCustomField() const { return m_showCustomField; }
    void setShowCustomField(bool show);
    QString customName() const { return m_customName; }
    void setCustomName(const QString &name);
    QString customDesc() const { return m_customDesc; }
    void setCustomDesc(const QString &description);
    bool isEmpty() const { return m_buckets->buckets().isEmpty(); }
    bool showsEmptyNotice() const { return isEmpty() && !m_showCustomField; }
    bool showsSkip() const { return isEmpty() && m_selected.isEmpty(); }
    bool isSaving() const;
    bool canContinue() const { return !m_selected.isEmpty() && !isSaving(); }
    QString errorText() const;

    // The list to send on Continue: the chosen buckets in the report's
    // order, then the form's bucket while the form is open with a name.
    QList<records::ProductBucket> bucketsToSend() const;

    // The screen came up: an empty list asks for the report once.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void toggle(int row);
    // "Add one we missed" / "Cancel" (the texts stay).
    Q_INVOKABLE void toggleForm();
    // Return in either field of the form.
    Q_INVOKABLE void add();
    Q_INVOKABLE void continueOn();
    // "I will add these later".
    Q_INVOKABLE void skip();

signals:
    void changed();

private:
    void refreshBuckets();

    QPointer<OnboardingState> m_state;
    BucketListModel *m_buckets;
    QSet<QString> m_selected;
    bool m_showCustomField = false;
    QString m_customName;
    QString m_customDesc;
};

} // namespace ph::onboarding
