#pragma once

// The live canvas's cards: one card per frame identity, in order of first
// arrival. A frame whose id is known updates its card in place; a new id, or
// a frame without a usable id, adds a card at the end.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ph::livecoach {

class CanvasReducer
{
public:
    struct Card
    {
        QString cardId; // the frame id, or a generated "∅#<n>"
        QString frameType;
        std::optional<QString> frameId; // as the creating frame gave it
        std::optional<QString> topic;
        QString payload;
        qint64 createdSeq = 0;
        qint64 updatedSeq = 0;
        qint64 revisions = 0;

        bool operator==(const Card &) const = default;
    };

    // Ids are compared exactly (untrimmed); blankness is judged after trimming.
    Card apply(const QString &frameType, const std::optional<QString> &frameId, const std::optional<QString> &topic,
               const QString &payload);
    QList<Card> cardsOfType(const QString &frameType) const;

    const QList<Card> &cards() const { return m_cards; }
    qint64 seq() const { return m_seq; }
    qint64 distinctCounter() const { return m_distinctCounter; }

    // Forgets all but the `count` newest cards (a frame with a forgotten id
    // makes a new card); the counters keep running.
    void keepNewest(qsizetype count);

    // Empties the cards and the index together; the counters keep running, so
    // no sequence number or generated id is ever given twice.
    void clearCards();

    static bool isNonBlank(const std::optional<QString> &text);
    static QString generatedIdPrefix();

private:
    QList<Card> m_cards;
    QHash<QString, qsizetype> m_indexById;
    qint64 m_seq = 0;
    qint64 m_distinctCounter = 0;
};

} // namespace ph::livecoach
