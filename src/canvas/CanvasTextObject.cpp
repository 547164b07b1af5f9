/*
 * Turns the loosely typed values QML passes in into the optionals, numbers and string lists that
 * the functions of CanvasText.h take, and shapes live-call data into lists and maps QML can read.
 * Arguments that may be absent go through opt, optNumber, optSeconds or stringList first, and an
 * absent result goes back as an invalid QVariant. The methods given a state or store accept a null
 * pointer and answer with an empty value or false. The object holds no data and has no change
 * signals of its own, so a QML binding on these calls re-runs only when something else it reads
 * changes.
 */
#include "canvas/CanvasTextObject.h"

#include "canvas/CanvasText.h"
#include "core/Clock.h"
#include "livecall/CanvasStore.h"
#include "livecall/InsightModels.h"
#include "livecall/LiveCallState.h"
#include "livecoach/CanvasFrames.h"
#include "livecoach/Decode.h"

#include <QJSValue>

namespace ph::canvas {

namespace {

// QML's undefined and null are absent; anything else is its text.
text::OptText opt(const QVariant &value)
{
    // A script value can arrive wrapped in a QJSValue. The wrapper is a valid variant even when it
    // holds undefined, so it must be opened before the test below.
    QVariant v = value;
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    // An empty string is neither invalid nor null, so "" comes back as a present, empty text.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// Accepts a number or text that parses as one: "0.4" gives 0.4, while "abc" fails the conversion
// and counts as absent instead of becoming 0.
std::optional<double> optNumber(const QVariant &value)
{
    QVariant v = value;
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Rounds to whole seconds for clockText and totalTimeText: 89.5 becomes 90, which reads "1:30". A
// missing or non-numeric value stays absent and does not turn into 0.
std::optional<qint64> optSeconds(const QVariant &value)
{
    const auto d = optNumber(value);
    return d ? std::optional<qint64>(text::roundSaturated(*d)) : std::nullopt;
}

// An absent value gives an empty list, so callers cannot tell a missing list from an empty one. A
// lone string becomes a list of one.
QStringList stringList(const QVariant &value)
{
    QVariant v = value;
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    return v.toStringList();
}

} // namespace

CanvasTextObject::CanvasTextObject(QObject *parent)
    : QObject(parent)
{ }

QString CanvasTextObject::cueSymbol(const QVariant &cueType) const
{
    return text::cueSymbol(opt(cueType));
}
QString CanvasTextObject::cueHeadline(const QVariant &pill, const QVariant &t) const
{
    return text::cueHeadline(opt(pill), opt(t));
}
QColor CanvasTextObject::severityColor(const QVariant &severity) const
{
    return text::severityColor(opt(severity));
}
QColor CanvasTextObject::pressureColor(const QVariant &pressure) const
{
    return text::pressureColor(opt(pressure));
}
bool CanvasTextObject::cueHasDetails(const QVariant &detail, const QVariant &evidence) const
{
    return text::cueHasDetails(opt(detail), opt(evidence));
}
QString CanvasTextObject::cueTypeLabel(const QVariant &cueType) const
{
    return text::cueTypeLabel(opt(cueType));
}
// Undefined, null and "" are all not present; a text of only spaces is, since nothing is trimmed.
bool CanvasTextObject::present(const QVariant &t) const
{
    const auto value = opt(t);
    return value && !value->isEmpty();
}

QString CanvasTextObject::titleCase(const QString &key) const
{
    return text::titleCase(key);
}
QString CanvasTextObject::clockText(const QVariant &seconds) const
{
    return text::clockText(optSeconds(seconds));
}
QString CanvasTextObject::shareText(const QVariant &share) const
{
    return text::shareText(optNumber(share));
}
QString CanvasTextObject::windowLabel(const QVariant &windowSeconds) const
{
    return text::windowLabel(optNumber(windowSeconds));
}
double CanvasTextObject::clampedShare(const QVariant &share) const
{
    return text::clampedShare(optNumber(share));
}

// Leaves the locale to its default argument, the application's default QLocale.
QString CanvasTextObject::formatValue(double value) const
{
    return text::formatValue(value);
}
QStringList CanvasTextObject::slotOrder(const QVariant &required, const QVariant &inputs) const
{
    QVariant v = inputs;
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    // QVariantMap keeps its keys sorted, so the order in which the script object listed its inputs
    // is lost: {seats, price} reaches slotOrder as price, seats. Only the names are used, and
    // absent inputs give no keys.
    return text::slotOrder(stringList(required), v.toMap().keys());
}
QString CanvasTextObject::humanizeKey(const QString &key) const
{
    return livecoach::humanizeKey(key);
}
QString CanvasTextObject::businessCaseHint(const QString &status) const
{
    return text::businessCaseHint(status);
}
QString CanvasTextObject::slotCountText(int filled, int total) const
{
    return text::slotCountText(filled, total);
}

QColor CanvasTextObject::dealRiskStatusColor(const QString &status) const
{
    return text::dealRiskStatusColor(status);
}
QString CanvasTextObject::dealRiskStatusWord(const QString &status) const
{
    return text::dealRiskStatusWord(status);
}
QString CanvasTextObject::dealRiskHeaderLine(const QString &status, int gaps) const
{
    return text::dealRiskHeaderLine(status, gaps);
}
QString CanvasTextObject::evidencedGapsText(int gaps) const
{
    return text::evidencedGapsText(gaps);
}
QString CanvasTextObject::gapCountText(int gaps) const
{
    return text::counted(gaps, QStringLiteral("gap"), QStringLiteral("gaps"));
}
QString CanvasTextObject::predictorSymbol(const QVariant &status) const
{
    return text::predictorSymbol(opt(status));
}
QColor CanvasTextObject::predictorSymbolColor(const QVariant &status) const
{
    return text::predictorSymbolColor(opt(status));
}
QColor CanvasTextObject::predictorDotColor(const QVariant &status) const
{
    return text::predictorDotColor(opt(status));
}

QString CanvasTextObject::checklistSymbol(const QString &status) const
{
    return text::checklistSymbol(status);
}
QColor CanvasTextObject::stageChecklistColor(const QString &status) const
{
    return text::stageChecklistColor(status);
}
QString CanvasTextObject::coveredText(int covered, int total) const
{
    return text::coveredText(covered, total);
}
QString CanvasTextObject::stageTitle(const QString &stage) const
{
    return text::stageTitle(stage);
}
QString CanvasTextObject::checklistTitle(const QVariant &label, const QString &term) const
{
    return text::checklistTitle(opt(label), term);
}
QColor CanvasTextObject::progressionStatusColor(const QString &status) const
{
    return text::progressionStatusColor(status);
}
QColor CanvasTextObject::pressureDotColor(const QVariant &pressure) const
{
    return text::pressureDotColor(opt(pressure));
}
// The two times are rounded separately, and either may be absent without the other being dropped.
QString CanvasTextObject::totalTimeText(const QVariant &elapsed, const QVariant &budget) const
{
    return text::totalTimeText(optSeconds(elapsed), optSeconds(budget));
}
QString CanvasTextObject::signalSymbol(const QString &kind) const
{
    return text::signalSymbol(kind);
}

// Takes a script number and rounds it to a whole count: 2.5 becomes 3 and reads "· 3 turns ago",
// 0.4 becomes 0 and reads "· just now".
QString CanvasTextObject::turnsAgoText(double turns) const
{
    return text::turnsAgoText(text::roundSaturated(turns));
}
QVariant CanvasTextObject::parsedStageTitle(const QVariant &stage) const
{
    const auto raw = opt(stage);
    // An absent stage and a text that names no stage end the same way, so QML has one case to
    // test.
    const auto title = raw ? text::parsedStageTitle(*raw) : std::nullopt;
    return title ? QVariant(*title) : QVariant();
}

QString CanvasTextObject::stageFitLabel(const QVariant &fit) const
{
    return text::stageFitLabel(opt(fit));
}
QColor CanvasTextObject::stageFitColor(const QVariant &fit) const
{
    return text::stageFitColor(opt(fit));
}

QVariant CanvasTextObject::headerSubtitle(const QVariant &company, const QVariant &preparedAt) const
{
    // The age is worked out at the moment of the call; a subtitle already shown does not grow
    // older until QML asks again.
    const auto subtitle = text::headerSubtitle(opt(company), opt(preparedAt), Clock::shared().now());
    return subtitle ? QVariant(*subtitle) : QVariant();
}
QString CanvasTextObject::callPlanSummary(int goals, int questions, int objections) const
{
    return text::callPlanSummary(goals, questions, objections);
}
QString CanvasTextObject::painsSummary(int count) const
{
    return text::painsSummary(count);
}
QString CanvasTextObject::likelyQuestionsSummary(int count) const
{
    return text::likelyQuestionsSummary(count);
}
QString CanvasTextObject::technicalSummary(int count) const
{
    return text::technicalSummary(count);
}
QString CanvasTextObject::battlecardSummary(const QVariant &competitors, int differentiators, int proofPoints) const
{
    return text::battlecardSummary(stringList(competitors), differentiators, proofPoints);
}
QString CanvasTextObject::committeeSummary(int prospectSide, int sellerSide) const
{
    return text::committeeSummary(prospectSide, sellerSide);
}
QString CanvasTextObject::personName(const QVariant &name, const QVariant &email) const
{
    return text::personName(opt(name), opt(email));
}
QString CanvasTextObject::sourceTagText(const QVariant &source) const
{
    return text::sourceTagText(opt(source));
}
QColor CanvasTextObject::sourceTagColor(const QVariant &source) const
{
    return text::sourceTagColor(opt(source));
}
QVariantList CanvasTextObject::chipRows(const QVariant &items) const
{
    QVariantList rows;
    // Each row is added as one element, so QML gets a list of lists: five items give rows of 2, 2
    // and 1.
    for (const QStringList &row : text::chipRows(stringList(items)))
        rows << QVariant(row);
    return rows;
}

double CanvasTextObject::clampMagnification(double value) const
{
    return text::clampMagnification(value);
}
QString CanvasTextObject::zoomPercent(double magnification) const
{
    return text::zoomPercent(magnification);
}

// Copies the groups into plain maps, a snapshot that does not follow later changes of the state. A
// group without items still appears, with an empty list.
QVariantList CanvasTextObject::stageCoverage(livecall::LiveCallState *state) const
{
    QVariantList groups;
    if (!state)
        return groups;
    for (const livecoach::TermGroup &group : state->currentStageCoverage()) {
        QVariantList items;
        for (const livecoach::ProgressionItem &item : group.items)
            items << QVariantMap {{QStringLiteral("id"), item.id}, {QStringLiteral("summary"), item.summary}};
        groups << QVariantMap {{QStringLiteral("term"), livecoach::rawValue(group.term)},
                               {QStringLiteral("title"), livecoach::displayName(group.term)},
                               {QStringLiteral("items"), items}};
    }
    return groups;
}

QVariantList CanvasTextObject::newestKeywords(livecall::LiveCallState *state) const
{
    QVariantList out;
    if (!state || state->guidanceNewestFirstModel()->rowCount() == 0)
        return out;
    // Maps the top row of the time-ordered model back to its index in guidance(), whose own order
    // need not be by time. The row count is tested first because this needs a row 0.
    const int row = state->guidanceNewestFirstModel()->sourceRow(0);
    if (row >= state->guidance().size())
        return out; // the newest-first list has not caught up with its source yet
    // Newest guidance without keywords ends the search; older guidance that has some is not
    // consulted.
    const auto &keywords = state->guidance().at(row).data.response.keywords;
    if (!keywords)
        return out;
    // Both keys are in each map; a keyword without a definition carries an invalid variant there.
    for (const livecoach::KeywordItem &item : *keywords)
        out << QVariantMap {{QStringLiteral("keyword"), item.keyword},
                            {QStringLiteral("definition"), item.definition ? QVariant(*item.definition) : QVariant()}};
    return out;
}

// Stops at the first row that qualifies: with a coach message in row 0, an empty text in row 1 and
// a filled insight of another kind in row 2, row 2 is returned. If no row qualifies, the result is
// an invalid variant.
QVariant CanvasTextObject::newestInsight(livecall::LiveCallState *state) const
{
    if (!state)
        return {};
    // Newest first by time; the coach's messages and insights with nothing
    // to say are passed over.
    livecall::NewestFirstModel *model = state->latestInsightsNewestFirstModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row);
        const QString kind = model->data(index, livecall::KindRole).toString();
        const QVariant text = model->data(index, livecall::TextRole);
        if (kind == QLatin1StringView("coach") || text.toString().isEmpty())
            continue;
        // respond equals text except for a callOpener, where it is invalid. The key is in the map
        // either way, so a view must test its value, not its presence.
        return QVariantMap {
            {QStringLiteral("insightId"), model->data(index, livecall::InsightIdRole)},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("text"), text},
            {QStringLiteral("statement"), model->data(index, livecall::StatementRole)},
            {QStringLiteral("respond"), kind == QLatin1StringView("callOpener") ? QVariant() : text},
            {QStringLiteral("openers"), model->data(index, livecall::OpenersRole)},
        };
    }
    return {};
}

QVariantList CanvasTextObject::earlierCues(livecall::LiveCallState *state) const
{
    QVariantList out;
    if (!state)
        return out;
    // Stays empty without a pill, and then no history entry is taken for the active one.
    std::optional<livecoach::CueFrame> active;
    if (state->activeCuePill())
        active = state->activeCuePill()->frame;
    const QList<livecoach::CueFrame> &history = state->cueHistory();
    // row is the index in cueHistory(), not the place in the returned list: with A, B, C in the
    // history and C in the pill, the result holds rows 1 and 0.
    for (const int row : text::earlierCueRows(history, active))
        out << QVariantMap {{QStringLiteral("row"), row},
                            {QStringLiteral("frame"), livecoach::toVariant(history[row].toJson())}};
    return out;
}

// Takes the end of the store's list without comparing times, and converts the frame as earlierCues
// does, so both have the same keys.
QVariant CanvasTextObject::latestCue(livecall::CanvasStore *store) const
{
    if (!store || store->cues().isEmpty())
        return {};
    return livecoach::toVariant(store->cues().last().frame.toJson());
}

// Hands out the store's own prefix so that QML needs no second copy to keep in step.
QString CanvasTextObject::cueTilePrefix() const
{
    return livecall::CanvasStore::cueTilePrefix();
}

bool CanvasTextObject::canAsk(livecall::LiveCallState *state) const
{
    return state && state->canSendChatMessage();
}

} // namespace ph::canvas

#include "moc_CanvasTextObject.cpp"
