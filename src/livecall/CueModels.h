#pragma once

// The cue lists of a running call: the cue history (the newest cues in
// arrival order, the pill's past) and the live canvas's cue cards (one card
// per cue id, in order of first arrival, each with its latest cue; the newest
// cards only). Roles carry the
// views' names:
//
//   key        (history) the entry's own key: cues without an id, or
//              repeating one, never share a row's expansion
//   cardId     (cards) the reducer's card id: the cue's id unless blank
//   tileId     (cards) the card's pin and expansion id, unique for the life
//              of the canvas
//   cueId, cueType, pill, detail, evidence, severity, text
//              the cue's own values (undefined when it lacks one)
//   isUrgent   the cue stays until cleared
//
// Main thread only.

#include "livecall/LiveListModel.h"
#include "livecoach/Cue.h"

#include <QList>

namespace ph::livecall {

enum CueRole {
    KeyRole = Qt::UserRole + 1,
    CardIdRole,
    TileIdRole,
    CueIdRole,
    CueTypeRole,
    PillRole,
    DetailRole,
    EvidenceRole,
    SeverityRole,
    CueTextRole,
    IsUrgentRole,
};

struct CueCard
{
    QString id; // the reducer's card id: the cue's id unless blank
    // Pins and expansions of this card. Unique for the life of the store,
    // so a cue of a later call that repeats an id, or a cue without an id,
    // never inherits another card's pin or expansion.
    QString tileId;
    livecoach::CueFrame frame;

    bool operator==(const CueCard &) const = default;
};

class CueHistoryModel : public ph::livecall::LiveListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by LiveCallState")

public:
    // The newest entries kept: more than the call panel's history list
    // shows a person in a call; older ones leave as new ones come.
    static constexpr int kMaxEntries = 50;

    explicit CueHistoryModel(QObject *parent = nullptr);

    const QList<livecoach::CueFrame> &items() const { return m_items; }

    void append(const livecoach::CueFrame &cue);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<livecoach::CueFrame> m_items;
    QList<qint64> m_keys;
    qint64 m_arrivals = 0; // numbers the entries; never reset, so no key repeats
};

class CueCardListModel : public ph::livecall::LiveListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by CanvasStore")

public:
    // The newest cards the live canvas keeps (its masonry shows a few
    // dozen); the store drops the oldest past it.
    static constexpr int kMaxCards = 50;

    explicit CueCardListModel(QObject *parent = nullptr);

    const QList<CueCard> &items() const { return m_items; }

    void append(CueCard card);
    // The card at `row` shows `cue` now.
    void update(int row, const livecoach::CueFrame &cue);
    // Removes the `count` oldest cards.
    void removeOldest(int count);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<CueCard> m_items;
};

} // namespace ph::livecall
