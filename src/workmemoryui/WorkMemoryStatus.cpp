#include "workmemoryui/WorkMemoryStatus.h"

#include "platform/UserDefaults.h"
#include "workmemory/WorkMemoryCapture.h"
#include "workmemory/WorkMemoryCoordinator.h"

#include <QLoggingCategory>

namespace ph::workmemoryui {

using workmemory::WorkMemoryCoordinator;

namespace {

Q_LOGGING_CATEGORY(lcStatus, "com.Tarnwick.Mirel.workmemoryui.WorkMemoryStatus", QtInfoMsg)

WorkMemoryStatus::GrantAccessibility &accessibilityRequest()
{
    static WorkMemoryStatus::GrantAccessibility request;
    return request;
}

platform::UserDefaults *g_defaults = nullptr;

const QString kGrantFailed = QStringLiteral("Parleyhound could not turn on your desktop's accessibility. Turn on "
                                            "assistive technologies in your desktop's settings, then try again.");

platform::UserDefaults &defaults()
{
    return g_defaults ? *g_defaults : platform::UserDefaults::standard();
}

} // namespace

void WorkMemoryStatus::setAccessibilityRequest(GrantAccessibility request)
{
    accessibilityRequest() = std::move(request);
}

void WorkMemoryStatus::setDefaults(platform::UserDefaults *settings)
{
    g_defaults = settings;
}

WorkMemoryStatus::WorkMemoryStatus(QObject *parent)
    : QObject(parent)
    , m_coordinator(WorkMemoryCoordinator::shared())
{
    connect(&defaults(), &platform::UserDefaults::changed, this, [this](const QString &key) {
        if (key == kEnabledKey) {
            emit captureEnabledChanged();
            emit stateChanged();
        }
    });
    if (!m_coordinator)
        return;
    connect(m_coordinator, &WorkMemoryCoordinator::captureStateChanged, this, &WorkMemoryStatus::stateChanged);
    connect(m_coordinator, &WorkMemoryCoordinator::revisionChanged, this, &WorkMemoryStatus::stateChanged);
    connect(m_coordinator, &WorkMemoryCoordinator::capturedThisSessionChanged, this, &WorkMemoryStatus::countsChanged);
    connect(m_coordinator, &WorkMemoryCoordinator::refusedThisSessionChanged, this, &WorkMemoryStatus::countsChanged);
    connect(m_coordinator, &QObject::destroyed, this, [this] {
        emit stateChanged();
        emit countsChanged();
    });
}

bool WorkMemoryStatus::captureEnabled() const
{
    return defaults().boolValue(kEnabledKey);
}

void WorkMemoryStatus::setCaptureEnabled(bool on)
{
    if (on == captureEnabled())
        return;
    defaults().set(kEnabledKey, on);
    qCInfo(lcStatus) << "work memory switched" << (on ? "on" : "off");
    if (m_coordinator) {
        if (on)
            m_coordinator->attach();
        else
            m_coordinator->detach();
    }
    emit captureEnabledChanged();
    emit stateChanged();
}

bool WorkMemoryStatus::isOff() const
{
    return !m_coordinator || m_coordinator->state() == WorkMemoryCoordinator::State::Off;
}

bool WorkMemoryStatus::isRunning() const
{
    return m_coordinator && m_coordinator->state() == WorkMemoryCoordinator::State::Running;
}

bool WorkMemoryStatus::isPaused() const
{
    return m_coordinator && m_coordinator->state() == WorkMemoryCoordinator::State::Paused;
}

bool WorkMemoryStatus::needsPermission() const
{
    return m_coordinator && m_coordinator->state() == WorkMemoryCoordinator::State::NeedsPermission;
}

QString WorkMemoryStatus::statusText() const
{
    return m_coordinator ? m_coordinator->statusText() : workmemory::WorkMemoryCaptureState::off().statusText();
}

int WorkMemoryStatus::capturedThisSession() const
{
    return m_coordinator ? int(m_coordinator->capturedThisSession()) : 0;
}

int WorkMemoryStatus::refusedThisSession() const
{
    return m_coordinator ? int(m_coordinator->refusedThisSession()) : 0;
}

void WorkMemoryStatus::pause(int duration)
{
    using workmemory::WorkMemoryPause::Duration;
    if (!m_coordinator || duration < int(Duration::FiveMinutes) || duration > int(Duration::UntilRelaunch))
        return;
    m_coordinator->pauseCapture(Duration(duration));
}

void WorkMemoryStatus::resume()
{
    if (m_coordinator)
        m_coordinator->resumeCapture();
}

void WorkMemoryStatus::grantAccessibility()
{
    if (m_granting)
        return;
    const GrantAccessibility &request = accessibilityRequest();
    if (!request) {
        m_grantError = kGrantFailed;
        emit grantChanged();
        return;
    }
    m_granting = true;
    m_grantError.clear();
    emit grantChanged();
    QPointer<WorkMemoryStatus> self(this);
    request([self](bool granted) {
        if (!self)
            return;
        self->m_granting = false;
        self->m_grantError = granted ? QString() : kGrantFailed;
        if (!granted)
            qCInfo(lcStatus) << "the desktop's accessibility could not be turned on";
        emit self->grantChanged();
        emit self->stateChanged();
    });
}

void WorkMemoryStatus::refresh()
{
    emit stateChanged();
    emit countsChanged();
}

} // namespace ph::workmemoryui

#include "moc_WorkMemoryStatus.cpp"
