/*
 * Flattens the shown onboarding report into row models and text properties for the confirmation
 * screen. A change in the followed state runs refresh, which rebuilds all rows and then emits one
 * signal for the properties that are computed from the report on each read. The overview text
 * stands apart: it is seeded once and then belongs to the editor, so a refresh never overwrites
 * what is being typed. Edits to rivals, saving the overview and finishing are passed on to the
 * state object, and without one the screen shows empty content.
 */
#include "onboarding/ConfirmViewModel.h"
#include "onboarding/OnboardingWhoYouSellToModel.h"

#include "onboarding/FollowState.h"

#include <algorithm>

namespace ph::onboarding {

namespace {

bool nonEmpty(const std::optional<QString> &text)
{
    // Only a missing or zero-length text fails here. Text is not trimmed, so a string of spaces
    // counts as content.
    return text && !text->isEmpty();
}

template<typename T> QList<T> listOf(const std::optional<QList<T>> &list)
{
    return list.value_or(QList<T>());
}

// Where this and the template both fit, overload resolution prefers the one that is not a
// template.
QStringList listOf(const std::optional<QStringList> &list)
{
    return list.value_or(QStringList());
}

bool hasDetail(const std::optional<records::ProductMapping> &mapping)
{
    // The product name alone is not detail: a mapping needs a buyer, a pain point, an outcome or a
    // summary before its row can expand.
    return mapping
        && (nonEmpty(mapping->targetBuyer) || !listOf(mapping->topPainPoints).isEmpty()
            || !listOf(mapping->outcomes).isEmpty() || nonEmpty(mapping->plainSummary));
}

std::optional<records::ICPMatrixItem> openerEntry(const std::optional<records::OnboardingReport> &report)
{
    if (!report)
        return std::nullopt;
    // The first entry with an opener wins, and earlier entries without one are passed over. The
    // opener text, its audience and the card mode all come through here, so they describe the same
    // entry.
    for (const records::ICPMatrixItem &entry : listOf(report->icpMatrix)) {
        if (nonEmpty(entry.callOpener))
            return entry;
    }
    return std::nullopt;
}

QList<records::ChallengeSolution> winPairs(const std::optional<records::OnboardingReport> &report)
{
    QList<records::ChallengeSolution> pairs;
    if (!report)
        return pairs;
    for (const records::ChallengeSolution &pair : listOf(report->howItHelps)) {
        // A pair needs its challenge to be shown; the solution may be missing and then appears as
        // empty text.
        if (nonEmpty(pair.challenge))
            pairs.append(pair);
    }
    return pairs;
}

} // namespace

// The models are created once as children of this object and live as long as it does. Later
// changes replace their rows and not the pointers, which is what lets the properties be CONSTANT.
ConfirmViewModel::ConfirmViewModel(QObject *parent)
    : QObject(parent)
    , m_products(new RowListModel({QStringLiteral("name"), QStringLiteral("hasDetail"), QStringLiteral("isExpanded"),
                                   QStringLiteral("fallback"), QStringLiteral("summary"), QStringLiteral("soldTo"),
                                   QStringLiteral("fixes"), QStringLiteral("outcomes")},
                                  this))
    , m_buyers(
          new RowListModel({QStringLiteral("position"), QStringLiteral("role"), QStringLiteral("caresAbout")}, this))
    , m_competitors(new RowListModel({QStringLiteral("name")}, this))
    , m_wins(
          new RowListModel({QStringLiteral("position"), QStringLiteral("challenge"), QStringLiteral("solution")}, this))
    , m_industryRows(new design::TextRowsModel(this))
    , m_painRows(new design::TextRowsModel(this))
    , m_featureRows(new design::TextRowsModel(this))
{ }

void ConfirmViewModel::setOnboarding(OnboardingState *state)
{
    // All the listed signals lead to refresh. When followState returns false, nothing is announced
    // or rebuilt.
    if (!followState(m_state, state, this,
                     {&OnboardingState::reportChanged, &OnboardingState::awaitingFullReportChanged,
                      &OnboardingState::isLoadingChanged, &OnboardingState::errorChanged,
                      &OnboardingState::competitorEditsChanged},
                     &ConfirmViewModel::refresh))
        return;
    emit onboardingChanged();
    // The refresh also runs for a null state, which clears the rows of the state before it.
    refresh();
    seed();
}

std::optional<records::OnboardingReport> ConfirmViewModel::shown() const
{
    return m_state ? m_state->shownReport() : std::nullopt;
}

// The overview is taken from the report once per showing of the screen,
// after a refresh when there is no report yet.
void ConfirmViewModel::seed()
{
    // A call without a state does not use up the one seeding, so a state set later still fills the
    // overview. Once seeded, changing to another state leaves the text as it is.
    if (m_didSeed || !m_state)
        return;
    m_didSeed = true;
    auto take = [this] {
        const auto report = shown();
        setOverview(report ? report->companyOverview.value_or(QString()) : QString());
    };
    if (shown())
        return take();
    // The callback may run after this object is gone. The guarded pointer is tested before take,
    // which uses a plain this.
    QPointer<ConfirmViewModel> self(this);
    m_state->refreshReport([self, take] {
        if (self)
            take();
    });
}

void ConfirmViewModel::refresh()
{
    const auto report = shown();
    QList<QVariantMap> products;
    if (report) {
        const QList<records::ProductMapping> mappings = listOf(report->productMappings);
        // The row text is built afresh each time. Only the name of the expanded product outlives a
        // refresh, so an open row stays open when the report changes.
        for (const records::ProductBucket &product : productsOf(*report)) {
            std::optional<records::ProductMapping> mapping;
            for (const records::ProductMapping &candidate : mappings) {
                // Products and mappings are joined by name without regard to case, and the first
                // match is used. A mapping without a name never matches.
                if (candidate.productName
                    && candidate.productName->compare(product.bucketName, Qt::CaseInsensitive) == 0) {
                    mapping = candidate;
                    break;
                }
            }
            const bool detail = hasDetail(mapping);
            // Comparing an empty optional with a name gives false, so no row is expanded until one
            // is chosen.
            const bool expanded = m_expanded == product.bucketName;
            QVariantMap row {
                {QStringLiteral("name"), product.bucketName},
                {QStringLiteral("hasDetail"), detail},
                {QStringLiteral("isExpanded"), expanded},
                {QStringLiteral("fallback"),
                 !detail && !expanded ? product.description.value_or(QString()) : QString()},
                {QStringLiteral("summary"), QString()},
                {QStringLiteral("soldTo"), QString()},
                {QStringLiteral("fixes"), QString()},
                {QStringLiteral("outcomes"), QString()},
            };
            // The detail texts are filled only for the open row and stay empty in the others, even
            // where a mapping exists.
            if (expanded && mapping) {
                row[QStringLiteral("summary")] = mapping->plainSummary.value_or(QString());
                row[QStringLiteral("soldTo")] = mapping->targetBuyer.value_or(QString());
                row[QStringLiteral("fixes")] = listOf(mapping->topPainPoints).join(QStringLiteral(" \u00b7 "));
                row[QStringLiteral("outcomes")] = listOf(mapping->outcomes).join(QStringLiteral(" \u00b7 "));
            }
            products.append(row);
        }
    }
    m_products->setRows(products);

    QList<QVariantMap> buyers;
    if (report) {
        const QList<records::BuyerRole> roles = listOf(report->idealBuyerRoles);
        // At most five roles become rows, while buyerCount reports them all: 7 roles give 5 rows
        // and a count of 7. The explicit qsizetype is needed because std::min requires both
        // arguments to have one type.
        for (qsizetype i = 0; i < std::min<qsizetype>(5, roles.size()); ++i) {
            buyers.append({{QStringLiteral("position"), int(i)},
                           {QStringLiteral("role"), roles.at(i).role.value_or(QStringLiteral("Role"))},
                           {QStringLiteral("caresAbout"), roles.at(i).caresAbout.value_or(QString())}});
        }
    }
    m_buyers->setRows(buyers);

    QList<QVariantMap> competitors;
    if (m_state) {
        // Rivals come from the state's pending list and not from the report. The comparison
        // respects case, so two spellings that differ in case are two rows.
        for (const QString &name : m_state->pendingCompetitors()) {
            // Rows are told apart by their text: a repeated name shows once.
            if (std::none_of(competitors.cbegin(), competitors.cend(), [&](const QVariantMap &row) {
                    return row.value(QStringLiteral("name")).toString() == name;
                }))
                competitors.append({{QStringLiteral("name"), name}});
        }
    }
    m_competitors->setRows(competitors);

    QList<QVariantMap> wins;
    // The pairs are filtered before the cut to four, so one without a challenge does not take up a
    // place.
    const QList<records::ChallengeSolution> pairs = winPairs(report);
    for (qsizetype i = 0; i < std::min<qsizetype>(4, pairs.size()); ++i) {
        wins.append({{QStringLiteral("position"), int(i)},
                     {QStringLiteral("challenge"), pairs.at(i).challenge.value_or(QString())},
                     {QStringLiteral("solution"), pairs.at(i).solution.value_or(QString())}});
    }
    m_wins->setRows(wins);
    m_industryRows->setTexts(industries());
    m_painRows->setTexts(pains());
    m_featureRows->setTexts(features());
    // Sent last, so that whoever reads a property on this signal finds the row models already up
    // to date.
    emit changed();
}

QList<records::ProductBucket> ConfirmViewModel::productsOf(const records::OnboardingReport &report)
{
    // A selection that is present wins even if it is empty; the full product list is used only
    // when there is no selection at all.
    if (report.selectedProductBucket)
        return *report.selectedProductBucket;
    return listOf(report.productBuckets);
}

QString ConfirmViewModel::openerMode() const
{
    const auto report = shown();
    // An opener is shown as soon as one exists, even while the report is still queued or in
    // progress. Only without an opener does the status choose between "none" and "empty", and a
    // missing report gives "empty".
    if (openerEntry(report))
        return QStringLiteral("card");
    const QString status = report ? report->status.value_or(QString()) : QString();
    if (status == QLatin1String("queued") || status == QLatin1String("in_progress"))
        return QStringLiteral("none");
    return QStringLiteral("empty");
}

QString ConfirmViewModel::opener() const
{
    const auto entry = openerEntry(shown());
    return entry ? entry->callOpener.value_or(QString()) : QString();
}

QString ConfirmViewModel::openerAudience() const
{
    const auto entry = openerEntry(shown());
    return entry ? audienceLine(*entry) : QString();
}

QString ConfirmViewModel::audienceLine(const records::ICPMatrixItem &entry)
{
    // Role "Buyer" with industry "Retail" gives "For Buyer, Retail". With one part missing the
    // other stands alone, and with neither the line is empty, without a stray "For".
    QStringList parts;
    for (const auto &part : {entry.role, entry.industry}) {
        if (nonEmpty(part))
            parts.append(*part);
    }
    return parts.isEmpty() ? QString() : QStringLiteral("For ") + parts.join(QStringLiteral(", "));
}

void ConfirmViewModel::setOverview(const QString &overview)
{
    if (m_overview == overview)
        return;
    m_overview = overview;
    emit overviewChanged();
}

QString ConfirmViewModel::overviewMode() const
{
    // Editing takes precedence over the text, so clearing the field while typing does not switch
    // to the empty state.
    if (m_editing)
        return QStringLiteral("editor");
    return m_overview.isEmpty() ? QStringLiteral("empty") : QStringLiteral("display");
}

QString ConfirmViewModel::companySize() const
{
    const auto report = shown();
    return report ? report->companySize.value_or(QString()).trimmed() : QString();
}

QString ConfirmViewModel::sellToSummary() const
{
    const auto report = shown();
    return report ? sellToSummary(*report) : QString();
}

QString ConfirmViewModel::sellToSummary(const records::OnboardingReport &report)
{
    // A business type the sizes step offers reads as its label there ("medium"
    // is "Mid-sized companies"); anything else as it stands.
    auto joined = [](const QStringList &entries) {
        QStringList kept;
        for (const QString &entry : entries) {
            const QString trimmed = entry.trimmed();
            if (trimmed.isEmpty())
                continue;
            const QString value = OnboardingWhoYouSellToModel::capitalized(trimmed);
            // A value counts as offered when the sizes step has a detail text for it. The lookup
            // uses the capitalized form, while an entry that is not offered keeps its own capitals
            // and loses only its outer spaces.
            const bool offered = !BusinessTypeListModel::detail(value).isEmpty();
            kept.append(offered ? BusinessTypeListModel::label(value) : trimmed);
        }
        return kept.join(QStringLiteral(", "));
    };
    // Empty groups are dropped before joining, so the dot appears only between two filled groups.
    // "medium" as the company type and no size gives just "Mid-sized companies".
    QStringList parts;
    for (const QString &part : {joined(listOf(report.sellToCompany)), joined(listOf(report.sellToCompanySize))}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral("  \u00b7  "));
}

QString ConfirmViewModel::typicalDeal() const
{
    const auto report = shown();
    return report ? report->averageDealSize.value_or(QString()) : QString();
}

int ConfirmViewModel::buyerCount() const
{
    const auto report = shown();
    return report ? int(listOf(report->idealBuyerRoles).size()) : 0;
}

QStringList ConfirmViewModel::industries() const
{
    QStringList names;
    const auto report = shown();
    if (!report)
        return names;
    for (const records::ServedIndustry &industry : listOf(report->servedIndustriesArray)) {
        if (nonEmpty(industry.industryName))
            names.append(*industry.industryName);
    }
    return names;
}

void ConfirmViewModel::setNewCompetitor(const QString &text)
{
    if (m_newCompetitor == text)
        return;
    m_newCompetitor = text;
    emit newCompetitorChanged();
}

bool ConfirmViewModel::competitorEditsHeld() const
{
    return m_state && m_state->competitorEditsHeld();
}

int ConfirmViewModel::winCount() const
{
    const auto report = shown();
    const qsizetype pairs = winPairs(report).size();
    // Pains and features count only when no pair can be shown. They are counted in full although
    // the tags stop at six each: 8 pains and 3 features give 11.
    if (pairs > 0 || !report)
        return int(pairs);
    return int(listOf(report->painsSolved).size() + listOf(report->keyFeatures).size());
}

QStringList ConfirmViewModel::pains() const
{
    const auto report = shown();
    return report ? listOf(report->painsSolved).mid(0, 6) : QStringList();
}

QStringList ConfirmViewModel::features() const
{
    const auto report = shown();
    return report ? listOf(report->keyFeatures).mid(0, 6) : QStringList();
}

bool ConfirmViewModel::hasWinContent() const
{
    return winCount() > 0;
}

QString ConfirmViewModel::finishLabel() const
{
    return m_state && m_state->isLoading() ? QStringLiteral("Finishing\u2026")
                                           : QStringLiteral("Looks right, finish setup");
}

bool ConfirmViewModel::canFinish() const
{
    // False without a state, which lets finish use this one check before it dereferences the
    // pointer.
    return m_state && !m_state->isLoading();
}

QString ConfirmViewModel::error() const
{
    return m_state ? m_state->errorText() : QString();
}

void ConfirmViewModel::editOverview()
{
    if (m_editing)
        return;
    m_editing = true;
    emit overviewChanged();
}

void ConfirmViewModel::saveOverview()
{
    // The editor closes before the text is handed over, so the screen shows the typed overview
    // without waiting for the state. The text is sent as typed, without trimming.
    m_editing = false;
    emit overviewChanged();
    if (m_state)
        m_state->updateOverview(m_overview);
}

void ConfirmViewModel::cancelOverview()
{
    const auto report = shown();
    // The field is set directly and not through setOverview, so the text and the mode change under
    // one signal. That signal is needed even when the text is unchanged, because the mode still
    // switches.
    m_overview = report ? report->companyOverview.value_or(QString()) : QString();
    m_editing = false;
    emit overviewChanged();
}

void ConfirmViewModel::toggleProduct(const QString &name)
{
    // The rows of the last refresh decide what can be toggled. An unknown name or a product
    // without detail changes nothing.
    for (const QVariantMap &row : m_products->rows()) {
        if (row.value(QStringLiteral("name")).toString() != name)
            continue;
        if (!row.value(QStringLiteral("hasDetail")).toBool())
            return;
        // There is a single expanded name, so opening one product closes the other without a
        // further step.
        if (m_expanded == name)
            m_expanded.reset();
        else
            m_expanded = name;
        // The refresh replaces the product rows, so the method returns at once and does not go on
        // through the loop.
        refresh();
        return;
    }
}

void ConfirmViewModel::addCompetitor()
{
    // The name is copied before the field is cleared, as clearing empties the text it is read
    // from. Blank input returns earlier and leaves the field alone.
    const QString trimmed = m_newCompetitor.trimmed();
    if (trimmed.isEmpty())
        return;
    setNewCompetitor(QString());
    if (m_state)
        m_state->addCompetitor(trimmed);
}

void ConfirmViewModel::removeCompetitor(const QString &name)
{
    if (m_state)
        m_state->removeCompetitor(name);
}

void ConfirmViewModel::finish()
{
    // The check is repeated here and not left to the button, so a call made while the state is
    // loading does nothing.
    if (canFinish())
        m_state->finish();
}

} // namespace ph::onboarding

#include "moc_ConfirmViewModel.cpp"
