#pragma once

// The canvas's words and colours for QML (the singleton CanvasText): the
// functions of CanvasText.h over the values QML holds (an undefined or null
// value is an absent one), plus the reads of the live-call state that the
// views need in a shape QML can draw: the stage's term groups, the newest
// guidance's keywords and the newest insight, each by the state's
// time-ordered lists.

#include "livecall/CanvasStore.h"
#include "livecall/LiveCallState.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

namespace ph::canvas {

class CanvasTextObject : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CanvasText)
    QML_SINGLETON

public:
    explicit CanvasTextObject(QObject *parent = nullptr);

    Q_INVOKABLE QString cueSymbol(const QVariant &cueType) const;
    Q_INVOKABLE QString cueHeadline(const QVariant &pill, const QVariant &text) const;
    Q_INVOKABLE QColor severityColor(const QVariant &severity) const;
    Q_INVOKABLE QColor pressureColor(const QVariant &pressure) const;
    Q_INVOKABLE bool cueHasDetails(const QVariant &detail, const QVariant &evidence) const;
    Q_INVOKABLE QString cueTypeLabel(const QVariant &cueType) const;
    Q_INVOKABLE bool present(const QVariant &text) const;
    Q_INVOKABLE bool listHas(const QStringList &list, const QString &value) const { return list.contains(value); }

    Q_INVOKABLE QString titleCase(const QString &key) const;
    Q_INVOKABLE QString clockText(const QVariant &seconds) const;
    Q_INVOKABLE QString shareText(const QVariant &share) const;
    Q_INVOKABLE QString windowLabel(const QVariant &windowSeconds) const;
    Q_INVOKABLE double clampedShare(const QVariant &share) const;

    Q_INVOKABLE QString formatValue(double value) const;
    Q_INVOKABLE QStringList slotOrder(const QVariant &required, const QVariant &inputs) const;
    Q_INVOKABLE QString humanizeKey(const QString &key) const;
    Q_INVOKABLE QString businessCaseHint(const QString &status) const;
    Q_INVOKABLE QString slotCountText(int filled, int total) const;

    Q_INVOKABLE QColor dealRiskStatusColor(const QString &status) const;
    Q_INVOKABLE QString dealRiskStatusWord(const QString &status) const;
    Q_INVOKABLE QString dealRiskHeaderLine(const QString &status, int gaps) const;
    Q_INVOKABLE QString evidencedGapsText(int gaps) const;
    Q_INVOKABLE QString gapCountText(int gaps) const;
    Q_INVOKABLE QString predictorSymbol(const QVariant &status) const;
    Q_INVOKABLE QColor predictorSymbolColor(const QVariant &status) const;
    Q_INVOKABLE QColor predictorDotColor(const QVariant &status) const;

    Q_INVOKABLE QString checklistSymbol(const QString &status) const;
    Q_INVOKABLE QColor stageChecklistColor(const QString &status) const;
    Q_INVOKABLE QString coveredText(int covered, int total) const;
    Q_INVOKABLE QString stageTitle(const QString &stage) const;
    Q_INVOKABLE QString checklistTitle(const QVariant &label, const QString &term) const;
    Q_INVOKABLE QColor progressionStatusColor(const QString &status) const;
    Q_INVOKABLE QColor pressureDotColor(const QVariant &pressure) const;
    Q_INVOKABLE QString totalTimeText(const QVariant &elapsed, const QVariant &budget) const;
    Q_INVOKABLE QString signalSymbol(const QString &kind) const;
    Q_INVOKABLE QString turnsAgoText(double turns) const;
    // The stage's title; null when the text names no stage.
    Q_INVOKABLE QVariant parsedStageTitle(const QVariant &stage) const;

    Q_INVOKABLE QString stageFitLabel(const QVariant &fit) const;
    Q_INVOKABLE QColor stageFitColor(const QVariant &fit) const;

    // The age reads the application's clock.
    Q_INVOKABLE QVariant headerSubtitle(const QVariant &company, const QVariant &preparedAt) const;
    Q_INVOKABLE QString callPlanSummary(int goals, int questions, int objections) const;
    Q_INVOKABLE QString painsSummary(int count) const;
    Q_INVOKABLE QString likelyQuestionsSummary(int count) const;
    Q_INVOKABLE QString technicalSummary(int count) const;
    Q_INVOKABLE QString battlecardSummary(const QVariant &competitors, int differentiators, int proofPoints) const;
    Q_INVOKABLE QString committeeSummary(int prospectSide, int sellerSide) const;
    Q_INVOKABLE QString personName(const QVariant &name, const QVariant &email) const;
    Q_INVOKABLE QString sourceTagText(const QVariant &source) const;
    Q_INVOKABLE QColor sourceTagColor(const QVariant &source) const;
    Q_INVOKABLE QVariantList chipRows(const QVariant &items) const;

    Q_INVOKABLE double clampMagnification(double value) const;
    Q_INVOKABLE QString zoomPercent(double magnification) const;

    // [{term, title, items: [{id, summary}]}] of the call's current stage.
    Q_INVOKABLE QVariantList stageCoverage(ph::livecall::LiveCallState *state) const;
    // [{keyword, definition}] of the newest guidance insight (by time).
    Q_INVOKABLE QVariantList newestKeywords(ph::livecall::LiveCallState *state) const;
    // {insightId, kind, text} of the newest insight (by time); null when none.
    Q_INVOKABLE QVariant newestInsight(ph::livecall::LiveCallState *state) const;
    // [{row, frame}] of the earlier cues, newest first (see earlierCueRows).
    Q_INVOKABLE QVariantList earlierCues(ph::livecall::LiveCallState *state) const;
    // The frame (JSON keys) of the store's last cue card; null when none.
    Q_INVOKABLE QVariant latestCue(ph::livecall::CanvasStore *store) const;
    // The prefix of the store's cue tile ids.
    Q_INVOKABLE QString cueTilePrefix() const;
    // A question can be asked now (a call whose id the backend takes).
    Q_INVOKABLE bool canAsk(ph::livecall::LiveCallState *state) const;
};

} // namespace ph::canvas
