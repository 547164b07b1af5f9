/*
 * Keeps a list of at most two signal rows in step with a model of transcript lines. Rows added at
 * the end go straight to appendRows; other changes go through rescan, which clears what was
 * gathered and reads all rows again. appendText extends the gathered text and updates the
 * competitor index and the price position, and publish turns these into rows, telling views only
 * about real differences. The gathered fields describe exactly the rows read so far, so they must
 * be reset together.
 */
#include "intelligence/OrvoSignalsModel.h"

#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorder/TranscriptLinesModel.h"

#include <algorithm>

namespace ph::intelligence {

namespace {

// A price match starts at "$" and may take one white space before its digit;
// with the space that joins lines, one that was cut short by the end of the
// text began at most this many characters before it.
constexpr qsizetype kPriceReach = 2;

std::optional<OrvoSignal> ofKind(const QList<OrvoSignal> &list, OrvoSignal::Kind kind)
{
    for (const OrvoSignal &signal : list) {
        if (signal.kind == kind)
            return signal;
    }
    return std::nullopt;
}

} // namespace

OrvoSignalsModel::OrvoSignalsModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

// The model is found again by its type among the coordinator's direct children, so no separate
// registry is needed. As a child it is destroyed together with the coordinator.
OrvoSignalsModel &OrvoSignalsModel::of(recorder::OrvoTranscriptionCoordinator &coordinator)
{
    if (auto *existing = coordinator.findChild<OrvoSignalsModel *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto *model = new OrvoSignalsModel(&coordinator);
    // The names are set while there are no lines yet, so the rows are read once. In the other
    // order, names that are not empty would make setCompetitors read them all a second time.
    model->setCompetitors(coordinator.sessionCompetitors());
    model->setLines(coordinator.linesModel());
    connect(&coordinator, &recorder::OrvoTranscriptionCoordinator::sessionCompetitorsChanged, model,
            [model, coordinator = &coordinator] { model->setCompetitors(coordinator->sessionCompetitors()); });
    return *model;
}

void OrvoSignalsModel::setLines(QAbstractItemModel *lines)
{
    if (m_lines == lines)
        return;
    // Without this, changes in the former lines would still reach the slots and be mixed into the
    // state of the new ones.
    if (m_lines)
        m_lines->disconnect(this);
    m_lines = lines;
    if (lines) {
        connect(lines, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
            // Lines that arrive at the end are read once; anything else starts over.
            if (!parent.isValid() && first == m_lineCount)
                appendRows(first, last);
            else
                rescan();
        });
        connect(lines, &QAbstractItemModel::modelReset, this, &OrvoSignalsModel::rescan);
        connect(lines, &QAbstractItemModel::layoutChanged, this, &OrvoSignalsModel::rescan);
        connect(lines, &QAbstractItemModel::rowsRemoved, this, &OrvoSignalsModel::rescan);
        connect(lines, &QAbstractItemModel::rowsMoved, this, &OrvoSignalsModel::rescan);
        connect(lines, &QAbstractItemModel::dataChanged, this, &OrvoSignalsModel::rescan);
        // At this point the rows can no longer be read. With m_lines null, rescan skips them and
        // publishes an empty list.
        connect(lines, &QObject::destroyed, this, [this] {
            m_lines = nullptr;
            rescan();
        });
    }
    rescan();
}

void OrvoSignalsModel::setCompetitors(const QStringList &competitors)
{
    if (competitors == m_competitors)
        return;
    m_competitors = competitors;
    // m_needles runs parallel to m_competitors, and m_competitor is an index into both. Blank
    // names therefore keep their place as empty needles, which the search skips.
    m_needles.clear();
    for (const QString &name : competitors)
        m_needles.append(competitorNeedle(name));
    rescan();
}

void OrvoSignalsModel::rescan()
{
    m_lineCount = 0;
    m_joined.clear();
    m_haystack.clear();
    m_competitor = -1;
    m_priceAt = -1;
    m_price.clear();
    // appendRows publishes by itself, so each path publishes once, after the state is complete.
    // Views never see an empty list in the middle of a rescan.
    if (m_lines && m_lines->rowCount() > 0) {
        appendRows(0, m_lines->rowCount() - 1);
        return;
    }
    publish();
}

void OrvoSignalsModel::appendRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        appendText(m_lines->index(row, 0).data(recorder::TranscriptLinesModel::TextRole).toString());
    publish();
}

void OrvoSignalsModel::appendText(const QString &text)
{
    const qsizetype joinedBefore = m_joined.size();
    const qsizetype haystackBefore = m_haystack.size();
    // The test is on the line count, not on the text: after an empty first line, "a" must give "
    // a", as joining all the lines at once would.
    if (m_lineCount > 0)
        m_joined += u' ';
    m_joined += text;
    ++m_lineCount;
    QString words = text;
    words.remove(u' ');
    m_haystack += words.toLower();

    // Only a competitor listed before the one found can still take its place;
    // each is looked for where the new text could complete it.
    const int listed = m_competitor >= 0 ? m_competitor : int(m_needles.size());
    for (int i = 0; i < listed; ++i) {
        const QString &needle = m_needles.at(i);
        if (needle.isEmpty())
            continue;
        // The search starts where a match would take in at least one new character. With
        // "wesawnorth" (10 characters) read and "northstar" (9) wanted, it starts at 10 - 9 + 1 =
        // 2, and a next line "star" completes the name found at 5.
        if (m_haystack.indexOf(needle, std::max<qsizetype>(0, haystackBefore - needle.size() + 1)) >= 0) {
            m_competitor = i;
            break;
        }
    }

    const QRegularExpression &price = priceExpression();
    if (!price.isValid())
        return;
    // Once a price is found, later ones are ignored. Anchoring the match at its start reads the
    // same price again with more text behind it: "$10" followed by the line "k a month" becomes
    // "$10 k".
    if (m_priceAt >= 0) {
        // The first price stays where it is; the next line may lengthen it ("$10" + "k").
        const QRegularExpressionMatch longer = price.match(m_joined, m_priceAt, QRegularExpression::NormalMatch,
                                                           QRegularExpression::AnchorAtOffsetMatchOption);
        if (longer.hasMatch())
            m_price = longer.captured(0);
        return;
    }
    // Earlier text held no match, so only its tail matters. After "it is $" (7 characters), the
    // search starts at 5, and the line "5 million" completes "$ 5 million" from the dollar sign at
    // 6.
    const QRegularExpressionMatch match = price.match(m_joined, std::max<qsizetype>(0, joinedBefore - kPriceReach));
    if (match.hasMatch()) {
        m_priceAt = match.capturedStart(0);
        m_price = match.captured(0);
    }
}

void OrvoSignalsModel::publish()
{
    QList<OrvoSignal> next;
    if (!m_joined.isEmpty()) {
        if (m_competitor >= 0)
            next.append(OrvoSignal::competitor(m_competitors.at(m_competitor)));
        if (m_priceAt >= 0)
            next.append(OrvoSignal::pricing(m_price));
    }
    if (next == m_signals)
        return;
    const int countBefore = count();
    const auto competitorBefore = ofKind(m_signals, OrvoSignal::Kind::Competitor);
    const auto competitorAfter = ofKind(next, OrvoSignal::Kind::Competitor);
    // The competitor goes first, so that row 0 is final before the price row is placed. If only a
    // price was shown and a competitor turns up, the insert at 0 moves the price to row 1, which
    // is where the second call expects it.
    setRow(0, competitorBefore, competitorAfter);
    const auto pricingBefore = ofKind(m_signals, OrvoSignal::Kind::Pricing);
    const auto pricingAfter = ofKind(next, OrvoSignal::Kind::Pricing);
    setRow(competitorAfter ? 1 : 0, pricingBefore, pricingAfter);
    // Sent after both rows are settled, so a listener reads the final count. One row replaced by
    // the other kind leaves the count at 1 and sends nothing.
    if (count() != countBefore)
        emit countChanged();
}

// Brings the row of one kind from `before` to `after`: an insert, a removal or a change.
void OrvoSignalsModel::setRow(int row, const std::optional<OrvoSignal> &before, const std::optional<OrvoSignal> &after)
{
    if (before && after) {
        if (*before == *after)
            return;
        m_signals[row] = *after;
        emit dataChanged(index(row), index(row));
    } else if (after) {
        // Qt's model contract needs the list to change between the begin and end calls; the
        // removal below follows the same order.
        beginInsertRows({}, row, row);
        m_signals.insert(row, *after);
        endInsertRows();
    } else if (before) {
        beginRemoveRows({}, row, row);
        m_signals.removeAt(row);
        endRemoveRows();
    }
}

int OrvoSignalsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_signals.size());
}

QVariant OrvoSignalsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OrvoSignal &signal = m_signals.at(index.row());
    switch (role) {
    case IdRole: return signal.id();
    case KindRole: return OrvoSignal::kindName(signal.kind);
    case Qt::DisplayRole:
    case TextRole: return signal.text;
    default: return {};
    }
}

QHash<int, QByteArray> OrvoSignalsModel::roleNames() const
{
    return {{IdRole, "signalId"}, {KindRole, "kind"}, {TextRole, "text"}};
}

} // namespace ph::intelligence

#include "moc_OrvoSignalsModel.cpp"
