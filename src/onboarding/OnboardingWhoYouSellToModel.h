#pragma once

#include "onboarding/OnboardingState.h"
#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ph::onboarding {

// The company sizes offered, one row each, with their labels and whether
// each is chosen.
class BusinessTypeListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the who-you-sell-to screen's model")
public:
    enum Role { ValueRole = Qt::UserRole + 1, LabelRole, DetailRole, IsSelectedRole, IsLastRole };

    explicit BusinessTypeListModel(QObject *parent = nullptr);

    // "Small" reads "Small businesses" over "Under 50 employees"; a value
    // the table does not know is its own label, without a detail.
    static QString label(const QString &value);
    static QString detail(const QString &value);

    const QStringList &values() const { return m_values; }
    void setValues(const QStringList &values);
    void setSelected(const QStringList &selected);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList m_values;
    QStringList m_selected;
};

// The who-you-sell-to step: the sizes chosen, in the order chosen, prefilled
// from the report's earlier answer, and saved with Continue. Continue does
// nothing while a save is running.
class OnboardingWhoYouSellToModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ onboarding WRITE setOnboarding NOTIFY changed)
    Q_PROPERTY(QStringList businessTypes READ businessTypes WRITE setBusinessTypes NOTIFY changed)
    Q_PROPERTY(ph::onboarding::BusinessTypeListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QStringList selectedTypes READ selectedTypes NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    explicit OnboardingWhoYouSellToModel(QObject *parent = nullptr);

    OnboardingState *onboarding() const { return m_state; }
    void setOnboarding(OnboardingState *state);
    QStringList businessTypes() const { return m_rows->values(); }
    void setBusinessTypes(const QStringList &types);
    BusinessTypeListModel *rows() const { return m_rows; }
    QStringList selectedTypes() const { return m_selected; }
    bool isSaving() const;
    bool canContinue() const { return !m_selected.isEmpty() && !isSaving(); }
    QString errorText() const;

    // "mid-sized" reads "Mid-Sized": each word's first letter upper case, the rest lower.
    static QString capitalized(const QString &text);

    // The screen came up: the report's earlier answer, when it has one.
    Q_INVOKABLE void prefill();
    Q_INVOKABLE void toggle(const QString &value);
    Q_INVOKABLE void continueOn();

signals:
    void changed();

private:
    void setSelected(const QStringList &selected);

    QPointer<OnboardingState> m_state;
    BusinessTypeListModel *m_rows;
    QStringList m_selected;
};

} // namespace ph::onboarding
