/*
 * Keeps the recorder's flags and passes a live call's summary on as signals: processing begins,
 * then ends with either a summary or a plain finish. State is stored before each signal, so a
 * directly connected slot reads the new value.
 */
#include "livecoachwindows/Recorder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecorder, "com.Tarnwick.Mirel.livecoachwindows.RecorderStatus", QtInfoMsg)

namespace ph::livecoachwindows {

void RecorderStatus::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    emit isRunningChanged(running);
}

void RecorderStatus::setWidgetOn(bool on)
{
    if (m_isWidgetOn == on)
        return;
    m_isWidgetOn = on;
    emit isWidgetOnChanged(on);
}

void RecorderStatus::showRemoteSummaryCard(const records::CallSummary &summary, const QString &callId)
{
    ++m_summaryCards;
    // An arriving summary ends the processing by itself, without a call to finishRemoteProcessing.
    m_processingRemotely = false;
    qCInfo(lcRecorder) << "A live call's summary arrived for the summary card";
    emit remoteSummaryArrived(summary, callId);
}

void RecorderStatus::beginRemoteProcessing()
{
    m_processingRemotely = true;
    emit remoteProcessingBegan();
}

void RecorderStatus::finishRemoteProcessing()
{
    m_processingRemotely = false;
    emit remoteProcessingFinished();
}

} // namespace ph::livecoachwindows

#include "moc_Recorder.cpp"
