#pragma once

// The on-device recorder as the live coach sees it: whether a recording runs
// (a live call does not start then), whether its widget is on, and where the
// live call's summary goes. The app keeps the running flag in step with the
// recording coordinator and the widget flag with the recorder widget's mode.
// A live call's summary hand-overs are passed on as signals, which the app
// connects to the recorder widget; the counts stay for the live coach's views.

#include "records/CallSummary.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ph::livecoachwindows {

class RecorderStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the window manager")
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isWidgetOn READ isWidgetOn NOTIFY isWidgetOnChanged)
public:
    using QObject::QObject;

    bool isRunning() const { return m_isRunning; }
    bool isWidgetOn() const { return m_isWidgetOn; }
    int summaryCards() const { return m_summaryCards; }
    bool isProcessingRemotely() const { return m_processingRemotely; }

    // Set by the recorder engine (and by tests standing in for it).
    void setRunning(bool running);
    void setWidgetOn(bool on);

    // `callId`: the backend's id of the call summed up, empty when not known.
    void showRemoteSummaryCard(const records::CallSummary &summary, const QString &callId = QString());
    void beginRemoteProcessing();
    void finishRemoteProcessing();

signals:
    void isRunningChanged(bool running);
    void isWidgetOnChanged(bool on);
    // The live call's summary: being prepared, arrived, or none will come.
    void remoteProcessingBegan();
    void remoteSummaryArrived(const ph::records::CallSummary &summary, const QString &callId);
    void remoteProcessingFinished();

private:
    bool m_isRunning = false;
    bool m_isWidgetOn = false;
    bool m_processingRemotely = false;
    int m_summaryCards = 0;
};

} // namespace ph::livecoachwindows
