#pragma once

// What the root board shows: the live canvas cards' frames in each state,
// the earlier cues of a call held by a live-call state of the board's own
// (as the call panel holds them), and the summary card made from a live-coached
// call's summary. All built once from constant frames read by the real readers;
// nothing here talks to a backend or to a call.

#include "design/TextRowsModel.h"
#include "livecall/LiveCallState.h"
#include "records/CallSummary.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

namespace ph::harness {

namespace BoardFixtures {

// A finished call's "call_summary" frame as the live-coach service sends it
// (with a "sessionId" the summary does not read, and no commitments), read
// by the real envelope reader: four key findings and one next step.
const records::CallSummary &previewCallSummary();

} // namespace BoardFixtures

class SurfacePreviewRootData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant director READ director CONSTANT)
    Q_PROPERTY(QVariantList businessCases READ businessCases CONSTANT)
    Q_PROPERTY(QVariantList dealRisks READ dealRisks CONSTANT)
    Q_PROPERTY(QVariantList talkDynamics READ talkDynamics CONSTANT)
    // The four fixture cues in its cue history, none of them active.
    Q_PROPERTY(ph::livecall::LiveCallState *liveCall READ liveCall CONSTANT)
    Q_PROPERTY(QString summaryHeadline READ summaryHeadline CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *summaryActions READ summaryActions CONSTANT)
    Q_PROPERTY(int summaryMoreCount READ summaryMoreCount CONSTANT)
public:
    explicit SurfacePreviewRootData(QObject *parent = nullptr);

    QVariant director() const;
    QVariantList businessCases() const;
    QVariantList dealRisks() const;
    QVariantList talkDynamics() const;
    livecall::LiveCallState *liveCall() const { return m_liveCall; }
    QString summaryHeadline() const { return m_summaryHeadline; }
    design::TextRowsModel *summaryActions() const { return m_summaryActions; }
    int summaryMoreCount() const { return m_summaryMoreCount; }

private:
    livecall::LiveCallState *m_liveCall;
    design::TextRowsModel *m_summaryActions;
    QString m_summaryHeadline;
    int m_summaryMoreCount = 0;
};

} // namespace ph::harness
