/*
 * Holds the newest frame of each canvas type for QML, plus the cue cards and the sets of pinned
 * and expanded tiles. Bytes are parsed and then routed by their type string: most types replace
 * one optional and emit its signal, while cues go through upsertCue(). There the reducer picks the
 * card, m_cuePositions finds its row and m_cues holds what is shown, so the three must change
 * together. reset() empties all of this between calls except the pins and expansions of tiles that
 * are not cue cards.
 */
#include "livecall/CanvasStore.h"

#include "livecall/Logging.h"
#include "livecall/Observable.h"
#include "livecoach/Decode.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcLiveCall, "com.Tarnwick.Mirel.livecall", QtInfoMsg)

namespace ph::livecall {

using namespace livecoach;

namespace {

// A QSet iterates in no fixed order, so the ids are sorted to give QML the same list for the same
// set.
QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

// The "director" tile starts out expanded. The cue model is a child of the store, so QObject
// deletes it along with its parent.
CanvasStore::CanvasStore(QObject *parent)
    : QObject(parent)
    , m_cues(new CueCardListModel(this))
    , m_expandedIDs {QStringLiteral("director")}
{ }

CanvasStore::~CanvasStore() = default;

const QSet<QString> &CanvasStore::handledTypes()
{
    // The branches of ingest() repeat these names, so a type added here needs a branch there too,
    // or it is counted as unknown.
    static const QSet<QString> types {QStringLiteral("precall_pack"),         QStringLiteral("director_update"),
                                      QStringLiteral("stage_update"),         QStringLiteral("guidance_done"),
                                      QStringLiteral("business_case_update"), QStringLiteral("deal_risk_update"),
                                      QStringLiteral("talk_dynamics_update")};
    return types;
}

QString CanvasStore::cueTilePrefix()
{
    return QStringLiteral("cue#");
}

void CanvasStore::ingest(const QString &type, const QByteArray &bytes)
{
    // Parsing comes before the type is looked at, so malformed bytes count as undecodable even
    // when their type is unknown.
    const std::optional<Json> frame = ph::json::parse(bytes);
    if (!frame) {
        ++m_droppedUndecodableCount;
        return;
    }
    ingest(type, *frame, bytes.size());
}

void CanvasStore::ingest(const QString &type, const Json &frame, qsizetype byteCount)
{
    // Decodes with `read` and stores into `field`, announcing the change.
    const auto keep = [&](auto &field, auto read, void (CanvasStore::*changed)()) {
        try {
            // When read throws, the assignment never happens: the previous frame stays in place
            // and no signal is sent.
            field = read(frame);
        } catch (const DecodeError &) {
            ++m_droppedUndecodableCount;
            return;
        }
        emit(this->*changed)();
    };

    if (type == QLatin1String("precall_pack"))
        keep(m_precall, &PreCallPackFrame::read, &CanvasStore::precallChanged);
    else if (type == QLatin1String("director_update"))
        keep(m_director, &DirectorUpdate::read, &CanvasStore::directorChanged);
    else if (type == QLatin1String("stage_update"))
        keep(m_stage, &StageUpdate::read, &CanvasStore::stageChanged);
    else if (type == QLatin1String("guidance_done")) {
        try {
            upsertCue(CueFrame::read(frame));
        } catch (const DecodeError &) {
            ++m_droppedUndecodableCount;
            return;
        }
    } else if (type == QLatin1String("business_case_update"))
        keep(m_businessCase, &BusinessCaseUpdate::read, &CanvasStore::businessCaseChanged);
    else if (type == QLatin1String("deal_risk_update"))
        keep(m_dealRisk, &DealRiskUpdate::read, &CanvasStore::dealRiskChanged);
    else if (type == QLatin1String("talk_dynamics_update"))
        keep(m_talkDynamics, &TalkDynamicsUpdate::read, &CanvasStore::talkDynamicsChanged);
    else {
        ++m_droppedUnknownCount;
        qCInfo(lcLiveCall).noquote()
            << QStringLiteral("[Canvas] log-and-drop: unknown frame type \"%1\" (%2 bytes)").arg(type).arg(byteCount);
    }
}

void CanvasStore::upsertCue(const CueFrame &cue)
{
    const CanvasReducer::Card card = m_reducer.apply(QStringLiteral("guidance_done"), cue.id, std::nullopt, QString());
    // Every card of the reducer is a cue card ("guidance_done" is the only
    // type the store applies), so the cue list follows the cards in place: a
    // new card appends a row, an update changes its row.
    const auto position = m_cuePositions.constFind(card.cardId);
    // An update keeps its row and adds no card, so it can return before the trimming below.
    if (position != m_cuePositions.constEnd()) {
        m_cues->update(int(*position), cue);
        return;
    }
    // The count before the append is the new card's row: with 3 cards in rows 0 to 2, the next one
    // gets 3. Appending first would store a row one too high.
    m_cuePositions.insert(card.cardId, m_cues->count());
    m_cues->append(CueCard {card.cardId, cueTilePrefix() + QString::number(card.createdSeq), cue});
    // A long call keeps the newest cards only; the oldest leave with their
    // pins and expansions.
    const int excess = m_cues->count() - CueCardListModel::kMaxCards;
    // The 51st card gives an excess of 1; up to 50 cards there is nothing to trim.
    if (excess <= 0)
        return;
    // The tile ids are read while the oldest rows still exist, since they are gone after
    // removeOldest().
    QSet<QString> leaving;
    for (int row = 0; row < excess; ++row)
        leaving.insert(m_cues->items().at(row).tileId);
    m_cues->removeOldest(excess);
    m_reducer.keepNewest(CueCardListModel::kMaxCards);
    // Removing rows at the front shifts the rest: when one leaves, the card in row 1 moves to row
    // 0. Positions left as they were would send later updates to the wrong card or past the end.
    m_cuePositions.clear();
    for (int row = 0; row < m_cues->count(); ++row)
        m_cuePositions.insert(m_cues->items().at(row).id, row);
    if (m_pinnedIDs.removeIf([&](const QString &id) { return leaving.contains(id); }) > 0)
        emit pinnedIDsChanged();
    if (m_expandedIDs.removeIf([&](const QString &id) { return leaving.contains(id); }) > 0)
        emit expandedIDsChanged();
}

void CanvasStore::reset()
{
    // Each signal follows the clearing of its own field, so a handler of precallChanged can still
    // see the old director frame and cue cards. The signals are sent even if the field was already
    // empty. The two drop counters are not reset and keep counting across calls.
    m_reducer.clearCards();
    m_cuePositions.clear();
    m_precall.reset();
    emit precallChanged();
    m_director.reset();
    emit directorChanged();
    m_stage.reset();
    emit stageChanged();
    m_cues->clear();
    m_businessCase.reset();
    emit businessCaseChanged();
    m_dealRisk.reset();
    emit dealRiskChanged();
    m_talkDynamics.reset();
    emit talkDynamicsChanged();

    // The call's cue cards are gone, so are their pins and expansions; the
    // fixed tiles keep theirs. The sets never outgrow one call's cards.
    const auto isCueTile = [](const QString &id) {
        // An id such as "cue#7" matches and is removed, while "director" does not and stays
        // expanded.
        return id.startsWith(cueTilePrefix());
    };
    if (m_pinnedIDs.removeIf(isCueTile) > 0)
        emit pinnedIDsChanged();
    if (m_expandedIDs.removeIf(isCueTile) > 0)
        emit expandedIDsChanged();
}

namespace {

void toggle(QSet<QString> &set, const QString &id)
{
    // remove() returns false when the id was not in the set, and only then is it inserted, so two
    // calls cancel out.
    if (!set.remove(id))
        set.insert(id);
}

} // namespace

void CanvasStore::togglePinned(const QString &tileId)
{
    // A toggle always changes the set, so the signal needs no check. The id is not compared with
    // the existing tiles.
    toggle(m_pinnedIDs, tileId);
    emit pinnedIDsChanged();
}

void CanvasStore::toggleExpanded(const QString &tileId)
{
    toggle(m_expandedIDs, tileId);
    emit expandedIDsChanged();
}

QVariant CanvasStore::precallVariant() const
{
    return variantOf(m_precall);
}

QVariant CanvasStore::directorVariant() const
{
    return variantOf(m_director);
}

QVariant CanvasStore::stageVariant() const
{
    return variantOf(m_stage);
}

QVariant CanvasStore::businessCaseVariant() const
{
    return variantOf(m_businessCase);
}

QVariant CanvasStore::dealRiskVariant() const
{
    return variantOf(m_dealRisk);
}

QVariant CanvasStore::talkDynamicsVariant() const
{
    return variantOf(m_talkDynamics);
}

QStringList CanvasStore::pinnedIDList() const
{
    return sortedList(m_pinnedIDs);
}

QStringList CanvasStore::expandedIDList() const
{
    return sortedList(m_expandedIDs);
}

} // namespace ph::livecall

#include "moc_CanvasStore.cpp"
