#pragma once

#include "recorderui/PostRecording.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ph {
class AuthManager;
}

namespace ph::shell {
struct FeatureContext;
struct MonitoringHooks;
} // namespace ph::shell

namespace ph::intelligence {
class MeetingSummarizer;
class OrvoResummarizer;
} // namespace ph::intelligence

namespace ph::livecoachwindows {
class WindowManager;
}

namespace ph::recorder {
class OrvoAutoStartController;
class OrvoSession;
class OrvoUpcomingMonitor;
struct OrvoSummary;
} // namespace ph::recorder

namespace ph::recorderui {

class OrvoWidgetController;

// The on-device recorder in the running application: one recording session
// for the life of the process, the floating widget's controller with what
// follows each stopped recording, meeting auto-start, the upcoming-meeting
// monitor, the local model server with the summaries its absence cut short,
// and meeting sync. Made by the recorder's registration; its launch steps
// build the parts in order, and quitting ends a running recording first.
class RecorderDesktop : public QObject
{
    Q_OBJECT
public:
    // What follows each stopped recording, given the function that publishes
    // a new summary (tests replace the transcription and processing).
    using PostRecordingFactory = std::function<std::unique_ptr<PostRecordingProcessor>(
        std::function<void(const recorder::OrvoSummary &)> publishSummary)>;

    // Adds the recorder's launch and terminate steps to the application's.
    explicit RecorderDesktop(shell::FeatureContext &context);
    ~RecorderDesktop() override;

    // The one made at registration; null before it (and in tests that make none).
    static RecorderDesktop *shared();
    // makePostRecording() when unset; set before the application is made.
    static void setPostRecordingFactory(PostRecordingFactory factory);

    recorder::OrvoSession *session() const { return m_orvo.get(); }
    OrvoWidgetController *widget() const { return m_widget.get(); }
    recorder::OrvoAutoStartController *autoStart() const { return m_autoStart.get(); }

signals:
    // The tray's line for the next meeting worth a brief (empty: none).
    void nextMeetingChanged(const QString &line);
    // Something the user should hear about even with every window closed (a
    // kept recording taken up at this start).
    void notice(const QString &title, const QString &sentence);
    // Something the user must read, whatever the desktop shows of
    // notifications (meetings this start could not read).
    void alert(const QString &title, const QString &sentence);

private:
    void addLaunchSteps(shell::FeatureContext &context);
    void startMeetingSync();
    void startUpcomingMonitor();
    void startModelServer();
    void createSession();
    void createWidget();
    void startAutoStart(const shell::MonitoringHooks &hooks, bool harnessLaunch);
    void installViews();
    void shareState();

    AuthManager *m_auth;
    // In the order they depend on each other: each goes before what it uses.
    std::unique_ptr<recorder::OrvoUpcomingMonitor> m_upcoming;
    // Rewrites the summaries the model server's absence cut short.
    std::unique_ptr<intelligence::MeetingSummarizer> m_markedSummaries;
    std::unique_ptr<intelligence::OrvoResummarizer> m_markedResummarizer;
    std::unique_ptr<recorder::OrvoSession> m_orvo;
    std::unique_ptr<PostRecordingProcessor> m_postRecording;
    std::unique_ptr<OrvoWidgetController> m_widget;
    std::unique_ptr<recorder::OrvoAutoStartController> m_autoStart;
    // The window manager whose recorder hand-overs reach the widget.
    QPointer<livecoachwindows::WindowManager> m_wiredManager;
};

} // namespace ph::recorderui
