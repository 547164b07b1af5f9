#pragma once

#include "dashboard/AppShell.h"
#include "knowledge/IntelligenceCardsModel.h"
#include "knowledge/SellerIntelligence.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>

namespace ph {
class AuthManager;
namespace platform {
class UserDefaults;
}
} // namespace ph

namespace ph::knowledge {

// The seven domain buttons of the seller-intelligence picker, in order, with
// their badge counts (0: no badge) and which one is selected. Rows change in
// place.
class DomainPickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the seller-intelligence view")
public:
    enum Role { RawValueRole = Qt::UserRole + 1, LabelRole, CountRole, SelectedRole };

    explicit DomainPickerModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const IntelligenceCounts &counts, SalesKnowledgeDomain selected);

private:
    IntelligenceCounts m_counts;
    SalesKnowledgeDomain m_selected = SalesKnowledgeDomain::Overview;
};

// The Intelligence segment of the Varoz Izove tab: the onboarding report
// seen as seven domains. Each showing of the view loads the report (the
// newest load wins; a report once shown stays when a later load fails);
// the domain is preselected from "ph_sales_knowledge_qa_domain" on showing
// and whenever that key changes; the rebuild sends the account back to
// onboarding's website step (onboarding::Reboard). Made by the view and
// outliving its items: a load's reply after the view went away lands
// nowhere. Main thread only.
//
// What each list's cards carry (IntelligenceCard):
// - products: kind "mapping" (title, subtitle "Best for …", body the
//   summary, callout the buyer's reason, firstList pains, secondList
//   outcomes) or "knowledge" (title, subtitle the segment, body the summary).
// - personas: letter, title, subtitle (role · department · industry), body,
//   callout the value proposition, firstField desired outcomes, secondField
//   relevant products, firstList the first six pains.
// - buyerRoles: title, body. icpCells: title, subtitle the opener's preview,
//   callout the opener, firstList pains, firstField the sell strategy,
//   secondField the value proposition.
// - markets: kind "served" (title, tags the roles, firstList pains,
//   secondList outcomes, firstField the products) or "knowledge" (title,
//   subtitle).
// - competitors: kind "competitor" (logoDomain, letter the logo's name,
//   title, subtitle the reason, calloutLabel and callout the angle) or
//   "name" (logoDomain, letter, title).
// - objectionPairs, challenges: title the objection or challenge, body the
//   answer or solution. glossary: title the term, body the meaning, tag.
// - shortcuts: the overview's four cards, cardId the target domain.
class SellerIntelligenceController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::dashboard::AppShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    // "loading", "error" or "content".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY stateChanged)
    Q_PROPERTY(QString domain READ domain NOTIFY domainChanged)
    Q_PROPERTY(ph::knowledge::DomainPickerModel *domains READ domains CONSTANT)
    Q_PROPERTY(bool isRebuilding READ isRebuilding NOTIFY rebuildChanged)
    Q_PROPERTY(QString rebuildError READ rebuildError NOTIFY rebuildChanged)
    Q_PROPERTY(QString glossaryQuery READ glossaryQuery WRITE setGlossaryQuery NOTIFY glossaryQueryChanged)
    // The expanded matrix cell's identity; hasExpandedICP false: none.
    Q_PROPERTY(QString expandedICP READ expandedICP NOTIFY expandedICPChanged)
    Q_PROPERTY(bool hasExpandedICP READ hasExpandedICP NOTIFY expandedICPChanged)
    // The header.
    Q_PROPERTY(QString companyName READ companyName NOTIFY reportChanged)
    Q_PROPERTY(QString companyUrl READ companyUrl NOTIFY reportChanged)
    Q_PROPERTY(QString companySubtitle READ companySubtitle NOTIFY reportChanged)
    Q_PROPERTY(QString countsLine READ countsLine NOTIFY headerChanged)
    Q_PROPERTY(int productCount READ productCount NOTIFY reportChanged)
    Q_PROPERTY(int buyerSignalCount READ buyerSignalCount NOTIFY reportChanged)
    Q_PROPERTY(int marketCount READ marketCount NOTIFY reportChanged)
    Q_PROPERTY(int competitorCount READ competitorCount NOTIFY reportChanged)
    Q_PROPERTY(QString averageDealSize READ averageDealSize NOTIFY reportChanged)
    // The overview.
    Q_PROPERTY(QString companyOverview READ companyOverview NOTIFY reportChanged)
    Q_PROPERTY(QString idealCustomer READ idealCustomer NOTIFY reportChanged)
    Q_PROPERTY(bool showsThinBanner READ showsThinBanner NOTIFY reportChanged)
    Q_PROPERTY(ph::knowledge::IntelligenceCardsModel *shortcuts READ shortcuts CONSTANT)
    // The domains' lists.
    Q_PROPERTY(ph::knowledge::IntelligenceCardsModel *products READ products CONSTANT)
    Q_PROPERTY(ph::knowledge::IntelligenceCardsModel *personas READ personas CONSTANT)
    Q_PROPERTY(ph::knowledge::IntelligenceCardsModel *buyerRoles READ buyerRoles CONSTANT)
    Q_PROPERTY(ph::knowledge::IntelligenceCardsModel *icpCells READ icpCells CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *sellToCompanies READ sellToCompanies CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *sellToSizes READ sellToSizes CONSTANT)
    Q_PROPERTY(ph::knowledge::IntelligenceCardsModel *markets READ markets CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *sizeBands READ sizeBands CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *keyFeatures READ keyFeatures CONSTANT)
    Q_PROPERTY(ph::knowledge::IntelligenceCardsModel *competitors READ competitors CONSTANT)
    // "pairs", "angle", "noMaterial" or "none".
    Q_PROPERTY(QString positioning READ positioning NOTIFY reportChanged)
    Q_PROPERTY(QString sharedAngle READ sharedAngleText NOTIFY reportChanged)
    Q_PROPERTY(ph::knowledge::IntelligenceCardsModel *objectionPairs READ objectionPairs CONSTANT)
    Q_PROPERTY(ph::knowledge::GlossaryFilterModel *glossary READ glossary CONSTANT)
    Q_PROPERTY(int glossaryTotal READ glossaryTotal NOTIFY reportChanged)
    Q_PROPERTY(ph::knowledge::IntelligenceCardsModel *challenges READ challenges CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *pains READ pains CONSTANT)
    // The lists as a domain draws them: the first `revealLimit` rows of
    // each, raised a batch a frame by the view after each domain switch.
    Q_PROPERTY(int revealLimit READ revealLimit WRITE setRevealLimit NOTIFY revealLimitChanged)
    Q_PROPERTY(ph::knowledge::RevealModel *shownProducts READ shownProducts CONSTANT)
    Q_PROPERTY(ph::knowledge::RevealModel *shownPersonas READ shownPersonas CONSTANT)
    Q_PROPERTY(ph::knowledge::RevealModel *shownBuyerRoles READ shownBuyerRoles CONSTANT)
    Q_PROPERTY(ph::knowledge::RevealModel *shownIcpCells READ shownIcpCells CONSTANT)
    Q_PROPERTY(ph::knowledge::RevealModel *shownMarkets READ shownMarkets CONSTANT)
    Q_PROPERTY(ph::knowledge::RevealModel *shownCompetitors READ shownCompetitors CONSTANT)
    Q_PROPERTY(ph::knowledge::RevealModel *shownGlossary READ shownGlossary CONSTANT)
    Q_PROPERTY(ph::knowledge::RevealModel *shownChallenges READ shownChallenges CONSTANT)
    Q_PROPERTY(ph::knowledge::RevealModel *shownPains READ shownPains CONSTANT)
    // The colour of pains, objections and warnings.
    Q_PROPERTY(QColor painColor READ painColor CONSTANT)
public:
    static constexpr char kQADomainKey[] = "ph_sales_knowledge_qa_domain";
    static constexpr int kPersonaPainsShown = 6;
    static constexpr int kRevealBatch = 4;

    // The settings the view reads and writes; the standard settings unless
    // set (tests set their own).
    static void setDefaults(platform::UserDefaults *defaults);

    explicit SellerIntelligenceController(QObject *parent = nullptr);
    ~SellerIntelligenceController() override;

    dashboard::AppShell *shell() const { return m_shell; }
    void setShell(dashboard::AppShell *shell);

    QString state() const;
    bool isLoading() const { return m_isLoading; }
    QString loadError() const { return m_loadError; }
    bool hasReport() const { return m_report.has_value(); }
    const Report &report() const { return m_report; }
    QString domain() const { return rawValue(m_domain); }
    DomainPickerModel *domains() const { return m_domains.get(); }
    bool isRebuilding() const;
    QString rebuildError() const { return m_rebuildError; }
    QString glossaryQuery() const { return m_glossaryQuery; }
    void setGlossaryQuery(const QString &query);
    QString expandedICP() const { return m_expandedICP.value_or(QString()); }
    bool hasExpandedICP() const { return m_expandedICP.has_value(); }

    QString companyName() const { return m_identity.name; }
    QString companyUrl() const { return m_identity.url; }
    QString companySubtitle() const { return m_identity.subtitle; }
    QString countsLine() const { return knowledge::countsLine(m_counts, m_domain); }
    int productCount() const { return m_counts.products; }
    int buyerSignalCount() const { return m_counts.buyerSignals; }
    int marketCount() const { return m_counts.markets; }
    int competitorCount() const { return m_counts.competitors; }
    QString averageDealSize() const;
    QString companyOverview() const;
    QString idealCustomer() const;
    bool showsThinBanner() const { return m_counts.products + m_counts.buyerSignals == 0; }

    IntelligenceCardsModel *shortcuts() const { return m_shortcuts.get(); }
    IntelligenceCardsModel *products() const { return m_products.get(); }
    IntelligenceCardsModel *personas() const { return m_personas.get(); }
    IntelligenceCardsModel *buyerRoles() const { return m_buyerRoles.get(); }
    IntelligenceCardsModel *icpCells() const { return m_icpCells.get(); }
    design::TextRowsModel *sellToCompanies() const { return m_sellToCompanies.get(); }
    design::TextRowsModel *sellToSizes() const { return m_sellToSizes.get(); }
    IntelligenceCardsModel *markets() const { return m_markets.get(); }
    design::TextRowsModel *sizeBands() const { return m_sizeBands.get(); }
    design::TextRowsModel *keyFeatures() const { return m_keyFeatures.get(); }
    IntelligenceCardsModel *competitors() const { return m_competitors.get(); }
    QString positioning() const;
    QString sharedAngleText() const { return m_positioning.angle; }
    IntelligenceCardsModel *objectionPairs() const { return m_objectionPairs.get(); }
    GlossaryFilterModel *glossary() const { return m_glossary.get(); }
    IntelligenceCardsModel *glossaryCards() const { return m_glossaryCards.get(); }
    int glossaryTotal() const { return m_glossaryCards->count(); }
    IntelligenceCardsModel *challenges() const { return m_challenges.get(); }
    design::TextRowsModel *pains() const { return m_pains.get(); }
    int revealLimit() const { return m_revealLimit; }
    void setRevealLimit(int limit);
    RevealModel *shownProducts() const { return m_shown[0].get(); }
    RevealModel *shownPersonas() const { return m_shown[1].get(); }
    RevealModel *shownBuyerRoles() const { return m_shown[2].get(); }
    RevealModel *shownIcpCells() const { return m_shown[3].get(); }
    RevealModel *shownMarkets() const { return m_shown[4].get(); }
    RevealModel *shownCompetitors() const { return m_shown[5].get(); }
    RevealModel *shownGlossary() const { return m_shown[6].get(); }
    RevealModel *shownChallenges() const { return m_shown[7].get(); }
    RevealModel *shownPains() const { return m_shown[8].get(); }
    static QColor painColor() { return QColor::fromRgbF(0.92f, 0.30f, 0.42f, 1.0f); }

    // Shows `report` as the loaded one (a load does this on success).
    void setReport(const Report &report);

    // The view came on screen: preselect the domain and load the report.
    Q_INVOKABLE void appeared();
    // The view went away: a running load is dropped.
    Q_INVOKABLE void disappeared();
    // Loads the report again; the newest load is the one that counts.
    Q_INVOKABLE void load();
    Q_INVOKABLE void selectDomain(const QString &raw);
    Q_INVOKABLE void applyQADomain();
    Q_INVOKABLE void startRebuild();
    Q_INVOKABLE void toggleICPCell(const QString &cellId, bool wasExpanded);
    // Raises `revealLimit` by a batch.
    Q_INVOKABLE void revealMore() { setRevealLimit(m_revealLimit + kRevealBatch); }

signals:
    void shellChanged();
    void stateChanged();
    void domainChanged();
    void rebuildChanged();
    void glossaryQueryChanged();
    void expandedICPChanged();
    void reportChanged();
    void headerChanged();
    void revealLimitChanged();

private:
    void setDomain(SalesKnowledgeDomain domain);

    QPointer<dashboard::AppShell> m_shell;
    QPointer<AuthManager> m_session;
    Report m_report;
    bool m_isLoading = true; // the first frame shows the loading state
    QString m_loadError;
    std::unique_ptr<QObject> m_loading; // the running load's context
    SalesKnowledgeDomain m_domain = SalesKnowledgeDomain::Overview;
    QString m_rebuildError;
    QString m_glossaryQuery;
    std::optional<QString> m_expandedICP;
    IntelligenceCounts m_counts;
    CompanyIdentity m_identity;
    Positioning m_positioning;
    std::unique_ptr<DomainPickerModel> m_domains;
    std::unique_ptr<IntelligenceCardsModel> m_shortcuts;
    std::unique_ptr<IntelligenceCardsModel> m_products;
    std::unique_ptr<IntelligenceCardsModel> m_personas;
    std::unique_ptr<IntelligenceCardsModel> m_buyerRoles;
    std::unique_ptr<IntelligenceCardsModel> m_icpCells;
    std::unique_ptr<design::TextRowsModel> m_sellToCompanies;
    std::unique_ptr<design::TextRowsModel> m_sellToSizes;
    std::unique_ptr<IntelligenceCardsModel> m_markets;
    std::unique_ptr<design::TextRowsModel> m_sizeBands;
    std::unique_ptr<design::TextRowsModel> m_keyFeatures;
    std::unique_ptr<IntelligenceCardsModel> m_competitors;
    std::unique_ptr<IntelligenceCardsModel> m_objectionPairs;
    std::unique_ptr<IntelligenceCardsModel> m_glossaryCards;
    std::unique_ptr<GlossaryFilterModel> m_glossary;
    std::unique_ptr<IntelligenceCardsModel> m_challenges;
    std::unique_ptr<design::TextRowsModel> m_pains;
    int m_revealLimit = kRevealBatch;
    std::array<std::unique_ptr<RevealModel>, 9> m_shown;
};

} // namespace ph::knowledge
