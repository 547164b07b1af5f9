/*
 * Fetches the onboarding report for the shell's session and spreads it over the list models behind
 * the view. Data takes one path: load() passes a received report to setReport(), which recomputes
 * the counts, identity and positioning, lets the free functions build cards, and refills the
 * models before it signals. The longer lists go through reveal models that share one limit.
 * Changing the domain touches just the selection and that limit, not the cards. A preselected
 * domain comes from the settings, on appearing and whenever its key changes.
 */
#include "knowledge/SellerIntelligenceController.h"

#include "core/APIError.h"
#include "core/AuthManager.h"
#include "core/CompanyDomain.h"
#include "core/NetworkClient.h"
#include "dashboard/AppShell.h"
#include "onboarding/Reboard.h"
#include "platform/UserDefaults.h"
#include "records/BackendServices.h"

#include <QLoggingCategory>
#include <QTextBoundaryFinder>

namespace ph::knowledge {
namespace {

Q_LOGGING_CATEGORY(lcIntelligence, "com.Tarnwick.Mirel.knowledge.SellerIntelligenceController", QtInfoMsg)

platform::UserDefaults *g_defaults = nullptr;

// The store given to setDefaults(), or the standard one. It is looked up on each call, while the
// constructor connects to whichever store is current then, so set another store before creating a
// controller. The pointer is not owned.
platform::UserDefaults &defaults()
{
    return g_defaults ? *g_defaults : platform::UserDefaults::standard();
}

const QString kSeparator = QStringLiteral(" · ");

QStringList listOf(const std::optional<QStringList> &list)
{
    return list.value_or(QStringList());
}

// Returns a copy, so callers can loop over the result without an absent list as a special case.
// For QStringList the plain overload above is preferred to this template.
template<typename T> QList<T> listOf(const std::optional<QList<T>> &list)
{
    return list.value_or(QList<T>());
}

// The present parts, in order, joined by " · " (empty parts stay in).
QString joinPresent(std::initializer_list<std::optional<QString>> parts)
{
    // "CFO", an absent department and "Retail" give "CFO · Retail"; a department that is present
    // but empty would leave two separators in a row.
    QStringList present;
    for (const auto &part : parts) {
        if (part)
            present << *part;
    }
    return present.join(kSeparator);
}

// Cuts after a whole grapheme, so a letter with a combining accent isn't split. Upper-casing can
// lengthen the result ("ß" becomes "SS"), and empty text gives an empty string.
QString firstCharacterUpper(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end <= 0 ? QString() : text.left(end).toUpper();
}

// "mapping" and 2 give "mapping:2". Such a key is unique within its list but belongs to the
// position: after a reordering it names another item.
QString positionKey(const char *list, qsizetype index)
{
    return QString::fromLatin1(list) + u':' + QString::number(index);
}

// Shows one source or the other: with any product mapping at all, the seller knowledge's products
// are left out. The card's kind records which source it came from.
QList<IntelligenceCard> productCards(const Report &report)
{
    QList<IntelligenceCard> cards;
    if (!report)
        return cards;
    const auto mappings = listOf(report->productMappings);
    if (!mappings.isEmpty()) {
        // Mappings may share a name: keyed by position.
        for (qsizetype i = 0; i < mappings.size(); ++i) {
            const records::ProductMapping &mapping = mappings[i];
            IntelligenceCard card;
            card.id = positionKey("mapping", i);
            card.kind = QStringLiteral("mapping");
            // The placeholder replaces an absent name only; an empty name stays empty.
            card.title = mapping.productName.value_or(QStringLiteral("Product"));
            if (const QString buyer = trimmedText(mapping.targetBuyer); !buyer.isEmpty())
                card.subtitle = QStringLiteral("Best for ") + buyer;
            card.body = trimmedText(mapping.plainSummary);
            // The label is set even if the callout turns out empty, so a label alone doesn't mean
            // there is text to show.
            card.calloutLabel = QStringLiteral("Why a buyer cares");
            card.callout = trimmedText(mapping.businessOwnerValue);
            card.firstList = listOf(mapping.topPainPoints);
            card.secondList = listOf(mapping.outcomes);
            cards << card;
        }
        return cards;
    }
    if (!report->sellerKnowledge)
        return cards;
    for (const records::SellerKnowledgeProduct &product : listOf(report->sellerKnowledge->products)) {
        IntelligenceCard card;
        // These records bring their own id, so no position is needed.
        card.id = product.id();
        card.kind = QStringLiteral("knowledge");
        card.title = product.name.value_or(QStringLiteral("Product"));
        card.subtitle = trimmedText(product.segment);
        card.body = trimmedText(product.summary);
        cards << card;
    }
    return cards;
}

// Every persona gives a card, even one without a story. The role and matrix cards below do
// likewise, so the three lists together have as many cards as counts.buyerSignals says.
QList<IntelligenceCard> personaCards(const Report &report)
{
    QList<IntelligenceCard> cards;
    const auto personas = report ? listOf(report->personasArray) : QList<records::PersonaItem>();
    for (qsizetype i = 0; i < personas.size(); ++i) {
        const records::PersonaItem &persona = personas[i];
        // Empty both when there is no story and when the story has no name; the letter then
        // becomes "?" and the title a number.
        const std::optional<QString> name = persona.story ? persona.story->name : std::nullopt;
        IntelligenceCard card;
        card.id = positionKey("persona", i);
        card.letter = name ? firstCharacterUpper(*name) : QStringLiteral("?");
        // Numbers start at 1 for the reader and at 0 in the key: "Persona 1" has the id
        // "persona:0".
        card.title = name ? *name : QStringLiteral("Persona ") + QString::number(i + 1);
        if (persona.example)
            card.subtitle
                = joinPresent({persona.example->role, persona.example->department, persona.example->industry});
        card.body = persona.story ? trimmedText(persona.story->description) : QString();
        card.calloutLabel = QStringLiteral("Value proposition");
        card.callout = trimmedText(persona.valueProposition);
        card.firstField = trimmedText(persona.desiredOutcomes);
        card.secondField = trimmedText(persona.relevantProducts);
        // mid() returns the whole list when it is shorter than the limit.
        card.firstList = listOf(persona.topPainPoints).mid(0, SellerIntelligenceController::kPersonaPainsShown);
        cards << card;
    }
    return cards;
}

QList<IntelligenceCard> buyerRoleCards(const Report &report)
{
    QList<IntelligenceCard> cards;
    const auto roles = report ? listOf(report->idealBuyerRoles) : QList<records::BuyerRole>();
    for (qsizetype i = 0; i < roles.size(); ++i) {
        IntelligenceCard card;
        card.id = positionKey("role", i);
        card.title = roles[i].role.value_or(QStringLiteral("Role"));
        card.body = trimmedText(roles[i].caresAbout);
        cards << card;
    }
    return cards;
}

QList<IntelligenceCard> icpCards(const Report &report)
{
    QList<IntelligenceCard> cards;
    // listOf() returns a temporary list, which the range-for keeps alive for the whole loop.
    for (const records::ICPMatrixItem &cell : report ? listOf(report->icpMatrix) : QList<records::ICPMatrixItem>()) {
        IntelligenceCard card;
        card.id = cell.id();
        // With neither role nor industry the title is empty; there is no placeholder here.
        card.title = joinPresent({cell.role, cell.industry});
        card.subtitle = trimmedText(cell.callOpener);
        card.calloutLabel = QStringLiteral("Call opener");
        card.callout = card.subtitle;
        card.firstList = listOf(cell.painPoints);
        card.firstField = trimmedText(cell.sellStrategy);
        card.secondField = trimmedText(cell.valueProposition);
        cards << card;
    }
    return cards;
}

// The seller knowledge's industries are a fallback, used when the report lists no served industry.
// They bring labels but no roles, pains or outcomes, so those card fields stay empty.
QList<IntelligenceCard> marketCards(const Report &report)
{
    QList<IntelligenceCard> cards;
    if (!report)
        return cards;
    const auto served = listOf(report->servedIndustriesArray);
    for (const records::ServedIndustry &industry : served) {
        IntelligenceCard card;
        card.id = industry.id();
        card.kind = QStringLiteral("served");
        card.title = industry.industryName.value_or(QStringLiteral("Industry"));
        card.tags = listOf(industry.roles);
        card.firstList = listOf(industry.painPoints);
        card.secondList = listOf(industry.outcomes);
        card.firstField = listOf(industry.relevantProducts).join(kSeparator);
        cards << card;
    }
    if (!cards.isEmpty() || !report->sellerKnowledge)
        return cards;
    for (const records::SellerKnowledgeIndustry &industry : listOf(report->sellerKnowledge->industryPriors)) {
        IntelligenceCard card;
        card.id = industry.id();
        card.kind = QStringLiteral("knowledge");
        // The first label that is present wins, even if it is empty; "Industry" appears only when
        // both are absent.
        card.title = industry.ziPrimary ? *industry.ziPrimary
            : industry.rawLabel         ? *industry.rawLabel
                                        : QStringLiteral("Industry");
        card.subtitle = trimmedText(industry.ziSub);
        cards << card;
    }
    return cards;
}

// `shared` comes from setReport(), which uses the same value for the positioning. A rival whose
// angle equals it gets an empty callout, as the text already stands above the rivals.
QList<IntelligenceCard> competitorCards(const Report &report, const std::optional<QString> &shared)
{
    QList<IntelligenceCard> cards;
    if (!report)
        return cards;
    const auto competitors = report->sellerKnowledge ? listOf(report->sellerKnowledge->competitors)
                                                     : QList<records::SellerKnowledgeCompetitor>();
    for (const records::SellerKnowledgeCompetitor &competitor : competitors) {
        IntelligenceCard card;
        card.id = competitor.id();
        card.kind = QStringLiteral("competitor");
        // logoDomain and letter both receive the rival's full name here, not an address or a
        // single character as a persona's letter would be.
        card.logoDomain = competitor.name.value_or(QString());
        card.letter = competitor.name.value_or(QStringLiteral("?"));
        card.title = competitor.name.value_or(QStringLiteral("Competitor"));
        card.subtitle = records::competitorReason(competitor.name, competitor.whyTheyAppear).value_or(QString());
        card.calloutLabel = QStringLiteral("How you win against ") + competitor.name.value_or(QStringLiteral("them"));
        card.callout = competitorAngle(competitor, shared).value_or(QString());
        cards << card;
    }
    if (!cards.isEmpty())
        return cards;
    // Plain names come without reasons or angles, so subtitle and callout stay empty. They are
    // keyed by position because a name may occur twice.
    const QStringList names = listOf(report->mainCompetitors);
    for (qsizetype i = 0; i < names.size(); ++i) {
        IntelligenceCard card;
        card.id = positionKey("name", i);
        card.kind = QStringLiteral("name");
        card.logoDomain = names[i];
        card.letter = names[i];
        card.title = names[i];
        cards << card;
    }
    return cards;
}

// The pairs arrive deduplicated and limited to kPositioningPairs by positioningOf().
QList<IntelligenceCard> pairCards(const QList<records::TextPair> &pairs)
{
    QList<IntelligenceCard> cards;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        IntelligenceCard card;
        card.id = positionKey("pair", i);
        card.title = pairs[i].first;
        card.body = pairs[i].second;
        cards << card;
    }
    return cards;
}

// Draws on the same list as the objection pairs but keeps every entry, including repeated and
// blank ones, so the card count matches the list's share of the badge.
QList<IntelligenceCard> challengeCards(const Report &report)
{
    QList<IntelligenceCard> cards;
    const auto entries = report ? listOf(report->howItHelps) : QList<records::ChallengeSolution>();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        IntelligenceCard card;
        card.id = positionKey("challenge", i);
        card.title = trimmedText(entries[i].challenge);
        card.body = trimmedText(entries[i].solution);
        cards << card;
    }
    return cards;
}

// The entry's id can serve as the card's id because glossaryEntries() admits each lower-cased term
// once.
QList<IntelligenceCard> glossaryEntryCards(const Report &report)
{
    QList<IntelligenceCard> cards;
    for (const GlossaryEntry &entry : glossaryEntries(report)) {
        IntelligenceCard card;
        card.id = entry.id;
        card.title = entry.term;
        card.body = entry.meaning;
        card.tag = entry.tag.value_or(QString());
        cards << card;
    }
    return cards;
}

// The id is the domain's raw value, which is the form selectDomain() accepts.
QList<IntelligenceCard> shortcutCards(const IntelligenceCounts &counts)
{
    const auto card = [](SalesKnowledgeDomain target, int count, const char *words) {
        IntelligenceCard shortcut;
        shortcut.id = rawValue(target);
        shortcut.title = pickerLabel(target);
        // `words` brings its own leading space: 12 and " mapped with pains & outcomes" give "12
        // mapped with pains & outcomes". It is read as Latin-1, so other characters would be
        // garbled.
        shortcut.subtitle = count >= 1 ? QString::number(count) + QLatin1String(words) : QStringLiteral("None yet");
        return shortcut;
    };
    return {
        card(SalesKnowledgeDomain::Products, counts.products, " mapped with pains & outcomes"),
        card(SalesKnowledgeDomain::Buyers, counts.buyerSignals, " personas, roles, and matrix cells"),
        card(SalesKnowledgeDomain::Markets, counts.markets, " industries with buying context"),
        card(SalesKnowledgeDomain::Competitors, counts.competitors, " with positioning angles"),
    };
}

} // namespace

// ---- DomainPickerModel

DomainPickerModel::DomainPickerModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

// A flat list: rows have no children, so a valid parent gives 0.
int DomainPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(allDomains().size());
}

QVariant DomainPickerModel::data(const QModelIndex &index, int role) const
{
    // Keeps the row within allDomains(), which is indexed below without another check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SalesKnowledgeDomain domain = allDomains()[index.row()];
    switch (role) {
    case RawValueRole: return rawValue(domain);
    case LabelRole: return pickerLabel(domain);
    // The overview has no count and reports 0, which the badge treats as nothing to show.
    case CountRole: return countFor(m_counts, domain).value_or(0);
    case SelectedRole: return domain == m_selected;
    default: return {};
    }
}

QHash<int, QByteArray> DomainPickerModel::roleNames() const
{
    return {{RawValueRole, "rawValue"}, {LabelRole, "label"}, {CountRole, "count"}, {SelectedRole, "selected"}};
}

// Stores the new state before it signals, because views read data() again while handling
// dataChanged. Rows whose values stay the same are not signalled. Going from Overview to Products
// with equal counts signals rows 0 and 1, with SelectedRole alone.
void DomainPickerModel::update(const IntelligenceCounts &counts, SalesKnowledgeDomain selected)
{
    const IntelligenceCounts oldCounts = m_counts;
    const SalesKnowledgeDomain oldSelected = m_selected;
    m_counts = counts;
    m_selected = selected;
    for (int row = 0; row < rowCount(); ++row) {
        const SalesKnowledgeDomain domain = allDomains()[row];
        QList<int> roles;
        if (countFor(oldCounts, domain) != countFor(counts, domain))
            roles << CountRole;
        // True for the row that loses the selection and the row that gains it, false for a row
        // that keeps it.
        if ((domain == oldSelected) != (domain == selected))
            roles << SelectedRole;
        if (!roles.isEmpty())
            emit dataChanged(index(row), index(row), roles);
    }
}

// ---- SellerIntelligenceController

void SellerIntelligenceController::setDefaults(platform::UserDefaults *store)
{
    g_defaults = store;
}

SellerIntelligenceController::SellerIntelligenceController(QObject *parent)
    : QObject(parent)
    , m_domains(std::make_unique<DomainPickerModel>())
    , m_shortcuts(std::make_unique<IntelligenceCardsModel>())
    , m_products(std::make_unique<IntelligenceCardsModel>())
    , m_personas(std::make_unique<IntelligenceCardsModel>())
    , m_buyerRoles(std::make_unique<IntelligenceCardsModel>())
    , m_icpCells(std::make_unique<IntelligenceCardsModel>())
    , m_sellToCompanies(std::make_unique<design::TextRowsModel>())
    , m_sellToSizes(std::make_unique<design::TextRowsModel>())
    , m_markets(std::make_unique<IntelligenceCardsModel>())
    , m_sizeBands(std::make_unique<design::TextRowsModel>())
    , m_keyFeatures(std::make_unique<design::TextRowsModel>())
    , m_competitors(std::make_unique<IntelligenceCardsModel>())
    , m_objectionPairs(std::make_unique<IntelligenceCardsModel>())
    , m_glossaryCards(std::make_unique<IntelligenceCardsModel>())
    , m_glossary(std::make_unique<GlossaryFilterModel>())
    , m_challenges(std::make_unique<IntelligenceCardsModel>())
    , m_pains(std::make_unique<design::TextRowsModel>())
{
    m_glossary->setSourceModel(m_glossaryCards.get());
    // revealed[i] belongs to m_shown[i], so both must keep the same length and order. The glossary
    // enters as its filter model, not its cards, so the limit counts the rows that match the
    // search.
    const std::array<QAbstractItemModel *, 9> revealed {m_products.get(), m_personas.get(),   m_buyerRoles.get(),
                                                        m_icpCells.get(), m_markets.get(),    m_competitors.get(),
                                                        m_glossary.get(), m_challenges.get(), m_pains.get()};
    for (size_t i = 0; i < m_shown.size(); ++i) {
        m_shown[i] = std::make_unique<RevealModel>();
        m_shown[i]->setSourceModel(revealed[i]);
        m_shown[i]->setLimit(m_revealLimit);
    }
    // Only the preselection's own key moves the domain: other settings
    // (the company that a load writes, say) leave the user's choice alone.
    connect(&defaults(), &platform::UserDefaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kQADomainKey))
            applyQADomain();
    });
    // Reboard is one shared instance, so a rebuild started elsewhere also updates isRebuilding()
    // here.
    connect(&onboarding::Reboard::instance(), &onboarding::Reboard::runningChanged, this,
            &SellerIntelligenceController::rebuildChanged);
    // Fills in the texts for an absent report, such as "Your company" and "None yet", before the
    // first load. It has to come after the models are set up, as it writes to them.
    setReport(std::nullopt);
}

SellerIntelligenceController::~SellerIntelligenceController() = default;

// Takes the session as it is at this moment and starts no load; that is up to appeared() or
// load().
void SellerIntelligenceController::setShell(dashboard::AppShell *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    m_session = shell ? shell->session() : nullptr;
    emit shellChanged();
}

// A report outranks everything else: during a reload, and after one that fails, the state remains
// "content". With no report, load or error it is "content" too.
QString SellerIntelligenceController::state() const
{
    if (m_report)
        return QStringLiteral("content");
    if (m_isLoading)
        return QStringLiteral("loading");
    return m_loadError.isEmpty() ? QStringLiteral("content") : QStringLiteral("error");
}

bool SellerIntelligenceController::isRebuilding() const
{
    return onboarding::Reboard::instance().isRunning();
}

void SellerIntelligenceController::setGlossaryQuery(const QString &query)
{
    if (m_glossaryQuery == query)
        return;
    // Kept exactly as typed, outer spaces included; no trimming happens here.
    m_glossaryQuery = query;
    m_glossary->setQuery(query);
    emit glossaryQueryChanged();
}

QString SellerIntelligenceController::averageDealSize() const
{
    return m_report ? trimmedText(m_report->averageDealSize) : QString();
}

QString SellerIntelligenceController::companyOverview() const
{
    return m_report ? trimmedText(m_report->companyOverview) : QString();
}

QString SellerIntelligenceController::idealCustomer() const
{
    return m_report ? trimmedText(m_report->idealCustomer) : QString();
}

QString SellerIntelligenceController::positioning() const
{
    switch (m_positioning.kind) {
    case Positioning::Kind::Pairs: return QStringLiteral("pairs");
    case Positioning::Kind::SharedAngle: return QStringLiteral("angle");
    case Positioning::Kind::NoMaterial: return QStringLiteral("noMaterial");
    // Leaves the switch so that a value outside the enum also ends in "none".
    case Positioning::Kind::None: break;
    }
    return QStringLiteral("none");
}

// The one place where a report enters the controller. Whatever is derived from it must be
// refreshed here, or it would go on showing the previous report. An absent report empties the
// lists.
void SellerIntelligenceController::setReport(const Report &report)
{
    m_report = report;
    m_counts = countsOf(report);
    m_identity = identityOf(report);
    // Worked out once, so that the positioning and the competitor cards leave out the same angle.
    const std::optional<QString> shared = sharedAngle(report);
    m_positioning = positioningOf(report, shared);

    m_shortcuts->setCards(shortcutCards(m_counts));
    m_products->setCards(productCards(report));
    m_personas->setCards(personaCards(report));
    m_buyerRoles->setCards(buyerRoleCards(report));
    m_icpCells->setCards(icpCards(report));
    m_sellToCompanies->setTexts(report ? listOf(report->sellToCompany) : QStringList());
    m_sellToSizes->setTexts(report ? listOf(report->sellToCompanySize) : QStringList());
    m_markets->setCards(marketCards(report));
    // May differ from m_sellToSizes, which holds the report's own sizes, since the seller
    // knowledge's bands come first here.
    m_sizeBands->setTexts(sizeBandsOf(report));
    m_keyFeatures->setTexts(report ? listOf(report->keyFeatures) : QStringList());
    m_competitors->setCards(competitorCards(report, shared));
    m_objectionPairs->setCards(pairCards(m_positioning.pairs));
    m_glossaryCards->setCards(glossaryEntryCards(report));
    m_challenges->setCards(challengeCards(report));
    m_pains->setTexts(report ? listOf(report->painsSolved) : QStringList());
    m_domains->update(m_counts, m_domain);
    // Signalled last, when counts, identity and models all belong to the new report, so a handler
    // can't read a mixture.
    emit reportChanged();
    emit headerChanged();
}

// Applies the preselection first, so it takes effect even if the load fails. This happens on each
// appearance, so a valid stored domain replaces the one chosen earlier.
void SellerIntelligenceController::appeared()
{
    applyQADomain();
    load();
}

void SellerIntelligenceController::disappeared()
{
    // A reply that still arrives finds that its context is no longer m_loading and is ignored.
    m_loading.reset();
}

// Can be called again at any time. A report already shown stays in place until a new one arrives.
void SellerIntelligenceController::load()
{
    m_isLoading = true;
    m_loadError.clear();
    emit stateChanged();
    if (!m_session) {
        // Drops an older load too, so that its reply can't replace the error set here.
        m_loading.reset();
        m_isLoading = false;
        m_loadError = APIError::noTokenAvailable().description();
        emit stateChanged();
        return;
    }
    // A new load drops the reply of any older one: the newest counts.
    m_loading = std::make_unique<QObject>();
    // The address also serves as a token: the completion compares it with m_loading to tell
    // whether it belongs to the newest load.
    QObject *context = m_loading.get();
    const records::OnboardingService service {NetworkClient(*m_session)};
    service.report<records::OnboardingReport>(
        context, [this, context](const APIResult<records::OnboardingReport> &reply) {
            if (m_loading.get() != context)
                return;
            // The context goes once this completion has returned.
            m_loading.release()->deleteLater();
            m_isLoading = false;
            if (reply) {
                // Runs only for a report that arrived, so a failed load leaves the stored company
                // as it was.
                storeSellerCompany(reply.value().productOrServiceUrl, reply.value().companyName, defaults());
                m_loadError.clear();
                setReport(reply.value());
                qCDebug(lcIntelligence, "Seller intelligence loaded");
            } else {
                // m_report isn't touched, so the error becomes the state only when there is no
                // report to show.
                m_loadError = reply.error().description();
                qCInfo(lcIntelligence, "Seller intelligence not loaded%s", m_report ? "; the shown report stays" : "");
            }
            emit stateChanged();
        });
}

// One limit serves all the lists, so revealing more in one raises it for the others as well.
void SellerIntelligenceController::setRevealLimit(int limit)
{
    if (m_revealLimit == limit)
        return;
    m_revealLimit = limit;
    for (const auto &shown : m_shown)
        shown->setLimit(limit);
    emit revealLimitChanged();
}

void SellerIntelligenceController::setDomain(SalesKnowledgeDomain domain)
{
    if (m_domain == domain)
        return;
    // The new domain's lists start over a batch at a time.
    setRevealLimit(kRevealBatch);
    // Changed after the limit has been reset, so that listeners to domainChanged find the new
    // domain's lists already back at one batch.
    m_domain = domain;
    m_domains->update(m_counts, m_domain);
    emit domainChanged();
    // countsLine() falls back on the selected domain's label, so the header can change even though
    // the counts did not.
    emit headerChanged();
}

// Text that names no domain leaves the selection alone. The same holds for the stored preselection
// in applyQADomain().
void SellerIntelligenceController::selectDomain(const QString &raw)
{
    if (const auto domain = domainFromRaw(raw))
        setDomain(*domain);
}

void SellerIntelligenceController::applyQADomain()
{
    if (const auto domain = domainFromRaw(defaults().string(QLatin1String(kQADomainKey))))
        setDomain(*domain);
}

void SellerIntelligenceController::startRebuild()
{
    onboarding::Reboard &reboard = onboarding::Reboard::instance();
    // Refuses a second rebuild whoever started the first, and leaves the last error standing.
    if (reboard.isRunning())
        return;
    // Cleared before the start, so that an earlier failure isn't shown while the new rebuild runs.
    m_rebuildError.clear();
    emit rebuildChanged();
    // Taken from the report on show; with none loaded, the rebuild starts without a website.
    const std::optional<QString> website = m_report ? m_report->productOrServiceUrl : std::nullopt;
    // Without a session the && stops before start() is called, and the error below is set instead.
    const bool started = m_session
        && reboard.start(*m_session, defaults(), website, this, [this](const std::optional<APIError> &error) {
               // No error means success, which leaves the text empty.
               m_rebuildError = error ? error->description() : QString();
               emit rebuildChanged();
           });
    if (!started) {
        m_rebuildError = APIError::noTokenAvailable().description();
        emit rebuildChanged();
    }
}

// A single optional holds the open cell, so opening one closes the other: with "a" open, ("b",
// false) leaves just "b". With wasExpanded true nothing stays open, whatever the id.
void SellerIntelligenceController::toggleICPCell(const QString &cellId, bool wasExpanded)
{
    const std::optional<QString> expanded = wasExpanded ? std::nullopt : std::optional<QString>(cellId);
    // A call that changes nothing sends no signal.
    if (m_expandedICP == expanded)
        return;
    m_expandedICP = expanded;
    emit expandedICPChanged();
}

} // namespace ph::knowledge

#include "moc_SellerIntelligenceController.cpp"
