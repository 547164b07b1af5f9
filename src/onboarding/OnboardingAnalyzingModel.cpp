/*
 * Turns an onboarding report into the progress of four fixed lines and passes on the onboarding
 * state's stall and error. A report given to OnboardingAnalyzingModel goes to its list model,
 * where doneLines() finds the filled parts, states() derives the line states from them, and
 * setReport() signals the rows that differ. The retry side runs apart from this: it reads the
 * followed state object, so its values change with that object's signals and not with the report.
 */
#include "onboarding/OnboardingAnalyzingModel.h"

#include "onboarding/FollowState.h"
#include "onboarding/OnboardingState.h"

namespace ph::onboarding {

// Lines are matched by position: entry i here belongs to entry i of doneLines() and of m_states,
// so a reordering has to be made in doneLines() too.
const std::array<DiscoveryListModel::Line, 4> DiscoveryListModel::kLines {{
    {"magnifyingglass", "Reading your website"},
    {"target", "Working out what you sell"},
    {"person.2.fill", "Finding who buys from you"},
    {"chart.bar.fill", "Sizing a typical deal"},
}};

DiscoveryListModel::DiscoveryListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_states(states({}))
{ }

std::array<bool, 4> DiscoveryListModel::doneLines(const std::optional<records::OnboardingReport> &report)
{
    if (!report)
        return {};
    // Texts count as they stand: blanks are there, an empty text is not.
    const auto filled = [](const std::optional<QString> &text) {
        return text && !text->isEmpty();
    };
    // A list counts as soon as it has one entry, whatever that entry holds; a missing list and an
    // empty one both leave the line open.
    return {filled(report->companyOverview), report->productBuckets && !report->productBuckets->isEmpty(),
            report->idealBuyerRoles && !report->idealBuyerRoles->isEmpty(), filled(report->averageDealSize)};
}

// Done lines need not be adjacent: {true, false, true, false} gives Done, Active, Done, Waiting.
// With all four done no line is active.
std::array<DiscoveryListModel::ItemState, 4> DiscoveryListModel::states(const std::array<bool, 4> &done)
{
    std::array<ItemState, 4> result {};
    bool activeGiven = false;
    for (size_t i = 0; i < done.size(); ++i) {
        if (done.at(i)) {
            result.at(i) = ItemState::Done;
        } else if (!activeGiven) {
            result.at(i) = ItemState::Active;
            activeGiven = true;
        } else {
            result.at(i) = ItemState::Waiting;
        }
    }
    return result;
}

void DiscoveryListModel::setReport(const std::optional<records::OnboardingReport> &report)
{
    const std::array<ItemState, 4> next = states(doneLines(report));
    for (int row = 0; row < int(next.size()); ++row) {
        // Unchanged rows emit nothing, so giving the same report twice does not refresh the view.
        if (m_states.at(size_t(row)) == next.at(size_t(row)))
            continue;
        m_states.at(size_t(row)) = next.at(size_t(row));
        emit dataChanged(index(row), index(row), {ItemStateRole});
    }
}

int DiscoveryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(kLines.size());
}

QVariant DiscoveryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const size_t row = size_t(index.row());
    switch (role) {
    case IconRole: return QString::fromLatin1(kLines.at(row).icon);
    case TextRole: return QString::fromLatin1(kLines.at(row).text);
    case ItemStateRole: return int(m_states.at(row));
    case IsLastRole: return row + 1 == kLines.size();
    default: return {};
    }
}

QHash<int, QByteArray> DiscoveryListModel::roleNames() const
{
    return {{IconRole, "icon"}, {TextRole, "text"}, {ItemStateRole, "itemState"}, {IsLastRole, "isLast"}};
}

OnboardingAnalyzingModel::OnboardingAnalyzingModel(QObject *parent)
    : QObject(parent)
    , m_lines(new DiscoveryListModel(this))
{ }

void OnboardingAnalyzingModel::setOnboarding(OnboardingState *state)
{
    // The state's stall and error signals are passed on as changed(), the one notifier shared by
    // showsRetry and errorText.
    if (!followState(m_state, state, this, {&OnboardingState::analysisStalledChanged, &OnboardingState::errorChanged},
                     &OnboardingAnalyzingModel::changed))
        return;
    emit changed();
}

void OnboardingAnalyzingModel::setReport(const QVariant &report)
{
    m_report = report;
    // The type must match exactly. Any other value, an invalid QVariant included, counts as no
    // report, which makes the first line active and leaves the other three waiting.
    const bool isReport = report.metaType() == QMetaType::fromType<records::OnboardingReport>();
    m_lines->setReport(isReport ? std::optional(report.value<records::OnboardingReport>()) : std::nullopt);
    emit reportChanged();
}

bool OnboardingAnalyzingModel::showsRetry() const
{
    return m_state && m_state->analysisStalled();
}

QString OnboardingAnalyzingModel::errorText() const
{
    // An error is shown only during a stall. showsRetry() has also checked m_state for null, so
    // the dereference relies on it being asked first.
    return showsRetry() ? m_state->errorText() : QString();
}

void OnboardingAnalyzingModel::retry()
{
    if (m_state)
        m_state->retryAnalysis();
}

} // namespace ph::onboarding

#include "moc_OnboardingAnalyzingModel.cpp"
