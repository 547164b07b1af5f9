#pragma once

// What the live canvas shows during a call: the latest frame of each canvas
// frame type, the cue cards in order of first arrival, and the tiles the user
// pinned or expanded. No timers and no I/O; main thread only.

#include "core/Json.h"
#include "livecall/CueModels.h"
#include "livecoach/CanvasFrames.h"
#include "livecoach/CanvasReducer.h"
#include "livecoach/Cue.h"
#include "livecoach/PreCallPack.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <optional>

namespace ph::livecall {

class CanvasStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by LiveCallState")
    Q_PROPERTY(QVariant precall READ precallVariant NOTIFY precallChanged)
    Q_PROPERTY(bool precallEmpty READ precallEmpty NOTIFY precallChanged)
    Q_PROPERTY(QVariant director READ directorVariant NOTIFY directorChanged)
    Q_PROPERTY(QVariant stage READ stageVariant NOTIFY stageChanged)
    // The cue cards, in order of first arrival, each with its latest cue.
    Q_PROPERTY(ph::livecall::CueCardListModel *cues READ cuesModel CONSTANT)
    Q_PROPERTY(QVariant businessCase READ businessCaseVariant NOTIFY businessCaseChanged)
    Q_PROPERTY(QVariant dealRisk READ dealRiskVariant NOTIFY dealRiskChanged)
    Q_PROPERTY(QVariant talkDynamics READ talkDynamicsVariant NOTIFY talkDynamicsChanged)
    Q_PROPERTY(QStringList pinnedIDs READ pinnedIDList NOTIFY pinnedIDsChanged)
    Q_PROPERTY(QStringList expandedIDs READ expandedIDList NOTIFY expandedIDsChanged)

public:
    using CueCard = livecall::CueCard;

    explicit CanvasStore(QObject *parent = nullptr);
    ~CanvasStore() override;

    // The frame types the store routes (the cue type among them).
    static const QSet<QString> &handledTypes();
    // The prefix of every cue card's tile id.
    static QString cueTilePrefix();

    // Decodes a frame of `type` and keeps it as the latest of its kind. A frame
    // that fails to decode is dropped; an unknown type is counted and logged.
    void ingest(const QString &type, const QByteArray &bytes);
    void ingest(const QString &type, const Json &frame, qsizetype byteCount);
    // The cue upsert: one card per cue id, the latest cue of each card kept;
    // a new card is a new row of the cue cards, an update changes its row.
    void upsertCue(const livecoach::CueFrame &cue);
    // After a call: frames and cue cards go; pins and expansions of the fixed
    // tiles stay, those of the call's cue cards go with them.
    void reset();

    Q_INVOKABLE void togglePinned(const QString &tileId);
    Q_INVOKABLE void toggleExpanded(const QString &tileId);

    const std::optional<livecoach::PreCallPackFrame> &precall() const { return m_precall; }
    const std::optional<livecoach::DirectorUpdate> &director() const { return m_director; }
    const std::optional<livecoach::StageUpdate> &stage() const { return m_stage; }
    const QList<CueCard> &cues() const { return m_cues->items(); }
    CueCardListModel *cuesModel() const { return m_cues; }
    const std::optional<livecoach::BusinessCaseUpdate> &businessCase() const { return m_businessCase; }
    const std::optional<livecoach::DealRiskUpdate> &dealRisk() const { return m_dealRisk; }
    const std::optional<livecoach::TalkDynamicsUpdate> &talkDynamics() const { return m_talkDynamics; }
    const QSet<QString> &pinnedIDs() const { return m_pinnedIDs; }
    const QSet<QString> &expandedIDs() const { return m_expandedIDs; }
    int droppedUnknownCount() const { return m_droppedUnknownCount; }
    int droppedUndecodableCount() const { return m_droppedUndecodableCount; }
    const livecoach::CanvasReducer &reducer() const { return m_reducer; }

signals:
    void precallChanged();
    void directorChanged();
    void stageChanged();
    void businessCaseChanged();
    void dealRiskChanged();
    void talkDynamicsChanged();
    void pinnedIDsChanged();
    void expandedIDsChanged();

private:
    QVariant precallVariant() const;
    bool precallEmpty() const { return !m_precall || m_precall->isEmpty(); }
    QVariant directorVariant() const;
    QVariant stageVariant() const;
    QVariant businessCaseVariant() const;
    QVariant dealRiskVariant() const;
    QVariant talkDynamicsVariant() const;
    QStringList pinnedIDList() const;
    QStringList expandedIDList() const;

    std::optional<livecoach::PreCallPackFrame> m_precall;
    std::optional<livecoach::DirectorUpdate> m_director;
    std::optional<livecoach::StageUpdate> m_stage;
    CueCardListModel *m_cues;
    std::optional<livecoach::BusinessCaseUpdate> m_businessCase;
    std::optional<livecoach::DealRiskUpdate> m_dealRisk;
    std::optional<livecoach::TalkDynamicsUpdate> m_talkDynamics;
    QSet<QString> m_pinnedIDs;
    QSet<QString> m_expandedIDs;

    int m_droppedUnknownCount = 0;
    int m_droppedUndecodableCount = 0;
    livecoach::CanvasReducer m_reducer;
    // Card id -> row of m_cues, whose entry holds the card's latest cue.
    QHash<QString, qsizetype> m_cuePositions;
};

} // namespace ph::livecall
