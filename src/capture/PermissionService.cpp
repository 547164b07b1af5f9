#include "capture/PermissionService.h"

#include "capture/InputDeviceSelection.h"
#include "capture/MicUsers.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcPermissions, "com.Tarnwick.Mirel.capture.Permissions", QtInfoMsg)

namespace ph::capture {

namespace {
std::mutex g_overrideMutex;
std::function<std::optional<bool>()> g_previewOverride;

std::optional<bool> previewOverride()
{
    std::lock_guard guard(g_overrideMutex);
    return g_previewOverride ? g_previewOverride() : std::nullopt;
}
} // namespace

void PermissionService::setPreviewOverride(std::function<std::optional<bool>()> override)
{
    std::lock_guard guard(g_overrideMutex);
    g_previewOverride = std::move(override);
}

PermissionService::PermissionService(platform::audio::AudioServer &server, platform::UserDefaults &defaults,
                                     QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_defaults(defaults)
{
    // Another service over the same settings (the onboarding's switches, the
    // widget's pill) may record an outcome: every one of them follows it.
    connect(&m_defaults, &platform::UserDefaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kMicGrantedKey) || key == QLatin1String(kAudioTapGrantedKey))
            refresh();
    });
    refresh();
}

PermissionService::~PermissionService()
{
    m_pool.waitForDone();
    QCoreApplication::removePostedEvents(this);
}

void PermissionService::refresh()
{
    if (const std::optional<bool> granted = previewOverride()) {
        setMic(*granted);
        setAudioCapture(*granted);
        return;
    }
    setMic(m_defaults.boolValue(QString::fromLatin1(kMicGrantedKey)));
    setAudioCapture(m_defaults.boolValue(QString::fromLatin1(kAudioTapGrantedKey)));
}

void PermissionService::requestMicPermission(GrantDone done)
{
    probe(true, [this, done = std::move(done)](const Grant &grant) {
        m_defaults.set(QString::fromLatin1(kMicGrantedKey), grant.ok());
        setMic(grant.ok());
        if (done)
            done(grant);
    });
}

void PermissionService::probeSystemAudio(GrantDone done)
{
    probe(false, [this, done = std::move(done)](const Grant &grant) {
        setAudioCapturePermission(grant.ok());
        if (done)
            done(grant);
    });
}

void PermissionService::probe(bool microphone, GrantDone done)
{
    const QString savedUid = m_defaults.string(QString::fromLatin1(InputDeviceSelection::kSelectedInputKey));
    m_pool.start([this, microphone, savedUid, done = std::move(done)] {
        const platform::audio::ServerState state = m_server.state();
        QString source;
        if (microphone) {
            if (const auto device = InputDeviceSelection::preferredInputDevice(state, micUserDeviceUID(), savedUid))
                source = device->name;
        } else if (const platform::audio::Device *sink = state.sink(state.defaultSink)) {
            source = sink->monitorSource.isEmpty() ? sink->name + QStringLiteral(".monitor") : sink->monitorSource;
        }
        const auto recording = source.isEmpty() ? platform::audio::AudioServer::Recording(QStringLiteral("no device"))
                                                : m_server.openRecording(source, 960, {}, {});
        const Grant grant = recording ? Grant() : Grant(recording.error());
        if (!grant)
            qCInfo(lcPermissions, "%s capture refused: %s", microphone ? "Microphone" : "System audio",
                   qUtf8Printable(grant.error()));
        QMetaObject::invokeMethod(
            this, [done, grant] { done(grant); }, Qt::QueuedConnection);
    });
}

void PermissionService::setAudioCapturePermission(bool granted)
{
    m_defaults.set(QString::fromLatin1(kAudioTapRequestedKey), true);
    m_defaults.set(QString::fromLatin1(kAudioTapGrantedKey), granted);
    setAudioCapture(granted);
}

void PermissionService::setMic(bool granted)
{
    if (m_hasMicPermission == granted)
        return;
    m_hasMicPermission = granted;
    emit hasMicPermissionChanged(granted);
}

void PermissionService::setAudioCapture(bool granted)
{
    if (m_hasAudioCapturePermission == granted)
        return;
    m_hasAudioCapturePermission = granted;
    emit hasAudioCapturePermissionChanged(granted);
}

} // namespace ph::capture

#include "moc_PermissionService.cpp"
