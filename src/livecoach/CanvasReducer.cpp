/*
 * Folds a stream of frames into an ordered list of cards plus a hash from card id to list
 * position. The two must always agree, because apply() trusts the hash to find the card it
 * updates. That is why keepNewest() rebuilds the hash after removing cards and clearCards()
 * empties both.
 */
#include "livecoach/CanvasReducer.h"

#include <algorithm>

namespace ph::livecoach {

QString CanvasReducer::generatedIdPrefix()
{
    return QStringLiteral("\u2205#");
}

bool CanvasReducer::isNonBlank(const std::optional<QString> &text)
{
    if (!text)
        return false;
    for (const QChar c : *text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

CanvasReducer::Card CanvasReducer::apply(const QString &frameType, const std::optional<QString> &frameId,
                                         const std::optional<QString> &topic, const QString &payload)
{
    // Counted for updates too. Frames "a", "a" and one without an id get 1, 2 and 3: card "a" ends
    // with createdSeq 1, updatedSeq 2 and revisions 1, and the third frame becomes "∅#1" with
    // createdSeq 3.
    const qint64 s = ++m_seq;
    const bool usable = isNonBlank(frameId);
    if (usable) {
        const auto found = m_indexById.constFind(*frameId);
        if (found != m_indexById.constEnd()) {
            Card &card = m_cards[*found];
            card.frameType = frameType;
            card.payload = payload;
            // A frame without a topic keeps the earlier one; type and payload are always replaced.
            if (topic)
                card.topic = topic;
            card.updatedSeq = s;
            ++card.revisions;
            return card;
        }
    }
    const QString cardId = usable ? *frameId : generatedIdPrefix() + QString::number(++m_distinctCounter);
    // Must come before the append: the size is still the position the new card will take.
    m_indexById.insert(cardId, m_cards.size());
    m_cards.append(Card {cardId, frameType, frameId, topic, payload, s, s, 0});
    return m_cards.last();
}

QList<CanvasReducer::Card> CanvasReducer::cardsOfType(const QString &frameType) const
{
    QList<Card> result;
    for (const Card &card : m_cards) {
        if (card.frameType == frameType)
            result.append(card);
    }
    return result;
}

void CanvasReducer::keepNewest(qsizetype count)
{
    // A negative count acts as zero and drops everything.
    const qsizetype excess = m_cards.size() - std::max<qsizetype>(count, 0);
    if (excess <= 0)
        return;
    // Removal shifts the survivors: with five cards and a count of 3, position 2 becomes 0, so
    // every stored position is stale.
    m_cards.remove(0, excess);
    m_indexById.clear();
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        m_indexById.insert(m_cards.at(i).cardId, i);
}

void CanvasReducer::clearCards()
{
    m_cards.clear();
    m_indexById.clear();
}

} // namespace ph::livecoach
