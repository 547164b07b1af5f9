#include "recorder/OrvoAutoStartController.h"

#include "core/Clock.h"
#include "core/CompanyDomain.h"
#include "core/Diagnostics.h"
#include "core/Log.h"
#include "platform/UserDefaults.h"
#include "recorder/CallKindStore.h"
#include "recorder/MeetingIntelligence.h"
#include "recorder/OrvoCompany.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/RecorderWidget.h"
#include "recorder/RecordingControl.h"
#include "records/Wire.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

namespace ph::recorder {

Q_LOGGING_CATEGORY(lcAutoStart, "com.Tarnwick.Mirel.recorder.OrvoAutoStartController", QtInfoMsg)

namespace { } // namespace

OrvoAutoStartController::OrvoAutoStartController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_defaults(services.defaults ? *services.defaults : platform::UserDefaults::standard())
    , m_clock(services.clock ? *services.clock : Clock::shared())
{
    if (!m_services.callKind)
        m_services.callKind = &CallKindStore::shared();
    if (!m_services.history)
        m_services.history = &OrvoHistoryStore::shared();
    if (!m_services.threads)
        m_services.threads = &OrvoThreadStore::shared();
    m_calendarPool.setMaxThreadCount(1);

    // A recording that ends, whoever ended it, is no longer the one this
    // controller started: a later recording the user starts is theirs.
    if (m_services.recording) {
        connect(m_services.recording, &RecordingControl::sessionEnded, this, [this] {
            if (!m_startedByAuto)
                return;
            m_startedByAuto = false;
            orvoDiagnosticsLog(QStringLiteral("edge"), QStringLiteral("auto-started recording ended"));
        });
    }
}

OrvoAutoStartController::~OrvoAutoStartController()
{
    m_calendarPool.waitForDone();
    QCoreApplication::removePostedEvents(this);
}

void OrvoAutoStartController::arm()
{
    if (m_armed || !m_services.monitor)
        return;
    m_armed = true;
    meetings::AudioAssertionMonitor *monitor = m_services.monitor;
    connect(monitor, &meetings::AudioAssertionMonitor::micUsersChanged, this, &OrvoAutoStartController::handleMicUsers);
    monitor->start(std::chrono::seconds(1));
    // A monitor that was already running does not announce its list again.
    if (!monitor->micUsers().isEmpty())
        handleMicUsers(monitor->micUsers());
    qCInfo(lcAutoStart, "OrvoAutoStart armed on audio assertions (autoStart=%d)", int(setting(kAutoStartKey)));
}

void OrvoAutoStartController::handleMicUsers(const QList<meetings::AudioAssertionMonitor::MicUser> &users)
{
    if (m_lastUsers == users)
        return;
    m_lastUsers = users;

    QStringList listed;
    for (const auto &user : users)
        listed.append(QStringLiteral("%1(pid %2)").arg(user.appName).arg(user.pid));
    orvoDiagnosticsLog(QStringLiteral("assertions"),
                       QStringLiteral("micUsers=[%1] count=%2 delivered=%3")
                           .arg(listed.join(QStringLiteral(", ")))
                           .arg(users.size())
                           .arg(Log::flag(m_deliveredDetected)));
    m_lastDetectedApp = users.isEmpty() ? QString() : users.first().appName;
    // Every listed user counts: the monitor already leaves out what is not a call.
    scheduleEdge(!users.isEmpty());
}

void OrvoAutoStartController::scheduleEdge(bool detected)
{
    if (detected == m_deliveredDetected) {
        if (m_pendingEdge) {
            orvoDiagnosticsLog(
                QStringLiteral("edge"),
                QStringLiteral("pending edge cancelled — state returned to %1").arg(Log::flag(detected)));
            m_pendingEdge.reset();
        }
        return;
    }
    // The hold runs from the first change; later lists towards the same state
    // leave it alone.
    if (m_pendingEdge)
        return;
    m_pendingEdge = m_clock.createTimer();
    m_pendingEdge->setSingleShot(true);
    connect(m_pendingEdge.get(), &Timer::timeout, this, [this, detected] { deliverEdge(detected); });
    m_pendingEdge->start(detected ? kDetectedHold : kEndedHold);
}

void OrvoAutoStartController::deliverEdge(bool detected)
{
    // The timer is in its own signal: it goes once that has returned.
    Timer *fired = m_pendingEdge.release();
    fired->setParent(this);
    fired->deleteLater();
    m_deliveredDetected = detected;
    if (detected && !m_lastDetectedApp.isEmpty())
        m_sessionApp = m_lastDetectedApp;
    orvoDiagnosticsLog(QStringLiteral("edge"),
                       QStringLiteral("delivering detected=%1 after %2s hold — app=%3 sessionApp=%4")
                           .arg(Log::flag(detected), detected ? QStringLiteral("2.0") : QStringLiteral("6.0"),
                                m_lastDetectedApp, m_sessionApp));
    handleMeetingEdge(detected);
}

void OrvoAutoStartController::handleMeetingEdge(bool detected)
{
    if (!detected) {
        handleEnded();
        return;
    }
    // A recording already runs: this meeting is its business, call kind included.
    if (m_services.recording && m_services.recording->isRunning())
        return;

    meetings::OrvoCalendarService *calendar = m_services.calendar;
    if (!calendar) {
        handleDetected(std::nullopt);
        return;
    }
    // The calendar is read from its files, off the main thread.
    const QDateTime now = m_clock.now();
    m_calendarPool.start([this, calendar, now] {
        std::optional<NearEvent> near;
        if (const auto event = calendar->nearestEvent(now, kCalendarWindow)) {
            auto meeting = records::decode<records::PredictedMeetingData>(
                meetings::OrvoCalendarService::predictedMeeting(*event));
            if (meeting)
                near = NearEvent {meeting.value(), meetings::OrvoCalendarService::attendeeEmails(*event)};
        }
        QMetaObject::invokeMethod(
            this, [this, near] { handleDetected(near); }, Qt::QueuedConnection);
    });
}

void OrvoAutoStartController::runEdgeDrill()
{
    m_drillDetected = false;
    m_drill = m_clock.createTimer();
    m_drill->setSingleShot(true);
    connect(m_drill.get(), &Timer::timeout, this, [this] {
        m_drillDetected = !m_drillDetected;
        handleMeetingEdge(m_drillDetected);
        if (m_drillDetected)
            m_drill->start(std::chrono::seconds(14));
    });
    m_drill->start(std::chrono::seconds(3));
}

QSet<QString> OrvoAutoStartController::ownDomains(const std::optional<NearEvent> &event) const
{
    return ph::ownEmailDomains(event ? selfAttendeeDomain(event->meeting) : std::nullopt, m_defaults);
}

void OrvoAutoStartController::handleDetected(const std::optional<NearEvent> &event)
{
    // The user may have started a recording while the calendar was read.
    if (m_services.recording && m_services.recording->isRunning())
        return;
    CallKindStore &callKind = *m_services.callKind;
    callKind.reset();
    callKind.update(event ? std::optional(event->attendeeEmails) : std::nullopt, ownDomains(event));

    if (setting(kLiveCoachAutoStartKey) && m_startGuidance) {
        m_startedListeningByAuto = true;
        qCInfo(lcAutoStart, "Meeting detected → auto-starting TRAVEN guidance (ORVO stands down)");
        startGuidance(event);
    } else {
        startTranscriptionOrChip(event);
    }
    emit meetingHandled();
}

void OrvoAutoStartController::startGuidance(const std::optional<NearEvent> &event)
{
    QPointer<OrvoAutoStartController> self(this);
    auto done = [self, event](bool started) {
        if (self)
            self->guidanceFinished(started, event);
    };
    // A hook taken away meanwhile counts as a call that did not start.
    if (!m_startGuidance) {
        done(false);
        return;
    }
    StartGuidance hook = m_startGuidance;
    hook(std::move(done));
}

void OrvoAutoStartController::guidanceFinished(bool started, const std::optional<NearEvent> &event)
{
    if (m_deliveredDetected) {
        if (started)
            return;
        m_startedListeningByAuto = false;
        qCInfo(lcAutoStart, "TRAVEN auto-start failed → ORVO takes the call");
        startTranscriptionOrChip(event);
        return;
    }
    // The meeting ended while the call was starting: whatever "orvoAutoStop"
    // says, the call it opened for nobody is closed again.
    m_startedListeningByAuto = false;
    if (!started)
        return;
    qCInfo(lcAutoStart, "Meeting ended during TRAVEN start → stopping the session it opened");
    if (m_stopGuidance)
        m_stopGuidance();
}

void OrvoAutoStartController::startTranscriptionOrChip(const std::optional<NearEvent> &event)
{
    RecordingControl *recording = m_services.recording;
    const bool mayRecord = recording && recording->recordAllowed();
    if (setting(kAutoStartKey) && mayRecord) {
        m_startedByAuto = true;
        qCInfo(lcAutoStart, "Meeting detected → auto-starting ORVO transcription");
        recording->setSessionApp(m_sessionApp);
        recording->start(true);
        return;
    }

    const QString label = m_lastDetectedApp.isEmpty() ? QStringLiteral("Meeting") : m_lastDetectedApp;
    qCInfo(lcAutoStart, "Meeting detected, autoStart off or gated → arming confirm chip");
    std::optional<OrvoBrief> brief;
    if (event) {
        if (const auto company = OrvoCompany::fromAttendeeEmails(event->attendeeEmails, ownDomains(event))) {
            const QString &title = event->meeting.title;
            brief = OrvoBrief::build(*company, m_services.history->meetingsForCompany(company->key),
                                     m_services.threads->openThreads(company->key),
                                     event->meeting.attendees.value_or(QList<records::MeetingAttendee>()),
                                     title.isEmpty() ? std::nullopt : std::optional(title));
        }
    }
    if (m_services.widget)
        m_services.widget->showDetected(label, brief);
    // A tap on the chip then records at once.
    if (recording)
        recording->prewarm();
}

void OrvoAutoStartController::handleEnded()
{
    const bool autoStop = setting(kAutoStopKey);
    if (m_startedListeningByAuto && autoStop) {
        m_startedListeningByAuto = false;
        qCInfo(lcAutoStart, "Meeting ended → auto-stopping TRAVEN guidance");
        if (m_stopGuidance)
            m_stopGuidance();
        return;
    }
    RecordingControl *recording = m_services.recording;
    if (m_startedByAuto && autoStop && recording && recording->isRunning()) {
        m_startedByAuto = false;
        qCInfo(lcAutoStart, "Meeting ended → auto-stopping ORVO transcription");
        recording->stop();
        return;
    }
    RecorderWidget *widget = m_services.widget;
    if (widget && widget->mode().kind == OrvoWidgetMode::Kind::Armed) {
        widget->collapse(true);
        widget->setSummary(std::nullopt);
        widget->clearCard();
    }
}

bool OrvoAutoStartController::setting(const char *key) const
{
    return m_defaults.boolValue(QString::fromLatin1(key));
}

} // namespace ph::recorder

#include "moc_OrvoAutoStartController.cpp"
