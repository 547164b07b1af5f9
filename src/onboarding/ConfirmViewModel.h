#pragma once

#include "design/TextRowsModel.h"
#include "onboarding/OnboardingState.h"
#include "onboarding/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ph::onboarding {

// The confirmation step ("Does this sound like you?"): the seller profile the
// analysis built, read from the shown report (the trusted part while the
// full report is awaited) and redrawn whenever it changes, with the overview
// editor, the rival edits and the finish. Everything the screen shows,
// enables and sends is decided here.
class ConfirmViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ onboarding WRITE setOnboarding NOTIFY onboardingChanged)

    // The opener: "card" (an opener to show), "none" (still analysing) or
    // "empty" (the "Openers" section with its empty state).
    Q_PROPERTY(QString openerMode READ openerMode NOTIFY changed)
    Q_PROPERTY(QString opener READ opener NOTIFY changed)
    Q_PROPERTY(QString openerAudience READ openerAudience NOTIFY changed)

    // "What you do": the editor, the overview or the empty state.
    Q_PROPERTY(QString overview READ overview WRITE setOverview NOTIFY overviewChanged)
    Q_PROPERTY(bool isEditingOverview READ isEditingOverview NOTIFY overviewChanged)
    Q_PROPERTY(QString overviewMode READ overviewMode NOTIFY overviewChanged)
    Q_PROPERTY(QString companySize READ companySize NOTIFY changed)
    Q_PROPERTY(QString sellToSummary READ sellToSummary NOTIFY changed)

    // "What you sell": rows {name, hasDetail, isExpanded, fallback, summary, soldTo, fixes, outcomes}.
    Q_PROPERTY(ph::onboarding::RowListModel *products READ products CONSTANT)
    Q_PROPERTY(QString typicalDeal READ typicalDeal NOTIFY changed)

    // "Who buys from you": the first five roles {role, caresAbout}, all counted.
    Q_PROPERTY(ph::onboarding::RowListModel *buyers READ buyers CONSTANT)
    Q_PROPERTY(int buyerCount READ buyerCount NOTIFY changed)
    // The industries, one row each (role "text").
    Q_PROPERTY(ph::design::TextRowsModel *industries READ industryRows CONSTANT)

    // "Up against": rows {name}, with the rival field.
    Q_PROPERTY(ph::onboarding::RowListModel *competitors READ competitors CONSTANT)
    Q_PROPERTY(QString newCompetitor READ newCompetitor WRITE setNewCompetitor NOTIFY newCompetitorChanged)
    Q_PROPERTY(bool canAddCompetitor READ canAddCompetitor NOTIFY newCompetitorChanged)
    Q_PROPERTY(bool competitorEditsHeld READ competitorEditsHeld NOTIFY changed)

    // "How you win": the first four pairs {challenge, solution}; without
    // pairs the first six pains and features as tags.
    Q_PROPERTY(ph::onboarding::RowListModel *wins READ wins CONSTANT)
    Q_PROPERTY(int winCount READ winCount NOTIFY changed)
    Q_PROPERTY(ph::design::TextRowsModel *pains READ painRows CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *features READ featureRows CONSTANT)
    Q_PROPERTY(bool hasWinContent READ hasWinContent NOTIFY changed)

    Q_PROPERTY(QString finishLabel READ finishLabel NOTIFY changed)
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)
    // What went wrong with the last operation; empty when nothing did.
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    explicit ConfirmViewModel(QObject *parent = nullptr);

    OnboardingState *onboarding() const { return m_state; }
    void setOnboarding(OnboardingState *state);

    QString openerMode() const;
    QString opener() const;
    QString openerAudience() const;

    const QString &overview() const { return m_overview; }
    void setOverview(const QString &overview);
    bool isEditingOverview() const { return m_editing; }
    QString overviewMode() const;
    QString companySize() const;
    QString sellToSummary() const;

    RowListModel *products() const { return m_products; }
    QString typicalDeal() const;
    RowListModel *buyers() const { return m_buyers; }
    int buyerCount() const;
    QStringList industries() const;
    RowListModel *competitors() const { return m_competitors; }
    const QString &newCompetitor() const { return m_newCompetitor; }
    void setNewCompetitor(const QString &text);
    bool canAddCompetitor() const { return !m_newCompetitor.trimmed().isEmpty(); }
    bool competitorEditsHeld() const;
    RowListModel *wins() const { return m_wins; }
    int winCount() const;
    QStringList pains() const;
    QStringList features() const;
    design::TextRowsModel *industryRows() const { return m_industryRows; }
    design::TextRowsModel *painRows() const { return m_painRows; }
    design::TextRowsModel *featureRows() const { return m_featureRows; }
    bool hasWinContent() const;

    QString finishLabel() const;
    bool canFinish() const;
    QString error() const;

    // The overview editor: open, save (sends the typed text), cancel (back to
    // the report's text).
    Q_INVOKABLE void editOverview();
    Q_INVOKABLE void saveOverview();
    Q_INVOKABLE void cancelOverview();
    // Expands a product row with detail, collapsing the one expanded before;
    // the expanded row collapses.
    Q_INVOKABLE void toggleProduct(const QString &name);
    Q_INVOKABLE void addCompetitor();
    Q_INVOKABLE void removeCompetitor(const QString &name);
    Q_INVOKABLE void finish();

    // Rules, for the tests.
    static QString audienceLine(const records::ICPMatrixItem &entry);
    static QString sellToSummary(const records::OnboardingReport &report);
    static QList<records::ProductBucket> productsOf(const records::OnboardingReport &report);

signals:
    void onboardingChanged();
    void changed();
    void overviewChanged();
    void newCompetitorChanged();

private:
    std::optional<records::OnboardingReport> shown() const;
    void seed();
    void refresh();

    QPointer<OnboardingState> m_state;
    QString m_overview;
    bool m_editing = false;
    bool m_didSeed = false;
    std::optional<QString> m_expanded;
    QString m_newCompetitor;
    RowListModel *m_products;
    RowListModel *m_buyers;
    RowListModel *m_competitors;
    RowListModel *m_wins;
    design::TextRowsModel *m_industryRows;
    design::TextRowsModel *m_painRows;
    design::TextRowsModel *m_featureRows;
};

} // namespace ph::onboarding
