/*
 * Records what the default output device plays by opening that device's monitor source and passing
 * its sample blocks to m_onSamples. begin(), stop() and currentOutputDevice() run their work on
 * one private thread and wait for it, so the stream, the device name and the rebuild state are
 * handled there, in order. After a successful open, a one-shot watchdog checks that blocks are
 * arriving and rebuilds the stream if not; a change of default output rebuilds it too. Both report
 * through rebuilt(). An idle inhibitor is requested in begin() and given up in stop() or when
 * begin() fails.
 */
#include "speech/OrvoSystemAudioTap.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcTap, "com.Tarnwick.Mirel.speech.OrvoSystemTap", QtInfoMsg)

namespace ph::speech {

using platform::audio::AudioServer;

QString TapError::text() const
{
    if (kind == Kind::NoOutputDevice)
        return QStringLiteral("noOutputDevice");
    return QStringLiteral("streamOpen(%1)").arg(detail);
}

// The object that lives on the tap's thread: the target of its queued work.
class OrvoSystemAudioTap::Worker : public QObject
{ };

// Blocks the caller until the work has run on the tap's thread. It must not be called from that
// thread, where a blocking queued call deadlocks, and the thread's event loop must be running.
template<typename F> auto OrvoSystemAudioTap::onThread(F &&work)
{
    using Result = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(m_worker, std::forward<F>(work), Qt::BlockingQueuedConnection);
    } else {
        // The optional lets Result be a type without a default constructor; capturing by reference
        // is sound because this frame waits for the lambda.
        std::optional<Result> result;
        QMetaObject::invokeMethod(
            m_worker, [&] { result.emplace(work()); }, Qt::BlockingQueuedConnection);
        return std::move(*result);
    }
}

OrvoSystemAudioTap::OrvoSystemAudioTap(bool excludeSelfAudio, AudioServer &server)
    : m_server(server)
    , m_excludeSelfAudio(excludeSelfAudio)
    , m_thread(new QThread)
    , m_worker(new Worker)
{
    m_thread->setObjectName(QStringLiteral("orvo.systemtap"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
    // The server's signals arrive on the tap's thread, after the work queued
    // before them.
    connect(&m_server, &AudioServer::defaultsChanged, m_worker, [this] {
        // The signal can come without a change of sink, so a rebuild happens only when the name
        // differs from the one the stream was opened on.
        if (m_begun && m_server.state().defaultSink != m_outputDevice)
            rebuildForOutputChange();
    });
}

OrvoSystemAudioTap::~OrvoSystemAudioTap()
{
    // The order matters: stop() needs the event loop still running, and the worker is deleted only
    // once its thread has ended.
    stop();
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

bool OrvoSystemAudioTap::holdsIdleInhibitor() const
{
    return m_inhibitorFd >= 0;
}

QString OrvoSystemAudioTap::currentOutputDevice() const
{
    // m_outputDevice keeps its last name after the stream is gone, so the stream decides whether
    // there is a name to give.
    return const_cast<OrvoSystemAudioTap *>(this)->onThread([this] { return m_stream ? m_outputDevice : QString(); });
}

Expected<void, TapError> OrvoSystemAudioTap::begin()
{
    return onThread([this]() -> Expected<void, TapError> {
        m_begun = true;
        acquireInhibitor();
        m_buildAttempts = 0;
        if (m_excludeSelfAudio)
            qCInfo(lcTap) << "ORVO excludeSelfAudio unsupported: the output monitor carries every process";
        auto started = start();
        if (!started) {
            destroy();
            m_begun = false;
            releaseInhibitor();
            qCInfo(lcTap) << "ORVO system tap stopped";
        }
        return started;
    });
}

void OrvoSystemAudioTap::stop()
{
    onThread([this] {
        // Makes a watchdog timer still pending from start() do nothing when it fires.
        ++m_generation;
        destroy();
        m_begun = false;
        releaseInhibitor();
        qCInfo(lcTap) << "ORVO system tap stopped";
    });
}

Expected<void, TapError> OrvoSystemAudioTap::start()
{
    const platform::audio::ServerState state = m_server.state();
    const platform::audio::Device *sink = state.sink(state.defaultSink);
    if (state.defaultSink.isEmpty() || !sink || sink->monitorSource.isEmpty())
        return TapError {TapError::Kind::NoOutputDevice, {}};
    auto opened = m_server.openRecording(
        sink->monitorSource, AudioServer::kSampleRate / 50,
        [this](const float *samples, size_t count) {
            // Counted before the test for samples or a listener, because the watchdog asks whether
            // blocks arrive, not whether they are used.
            const qint64 fired = ++m_fireCount;
            if (fired < 4 || fired % 300 == 0)
                qCDebug(lcTap) << "tap block #" << fired << "samples=" << count << "onSamplesNil=" << !m_onSamples;
            if (count > 0 && m_onSamples)
                m_onSamples(samples, count, m_sampleRate);
        },
        [](const QString &reason) { qCWarning(lcTap) << "ORVO tap stream ended:" << reason; });
    if (!opened)
        return TapError {TapError::Kind::StreamOpen, opened.error()};
    m_stream = std::move(opened.value());
    m_outputDevice = state.defaultSink;
    m_sampleRate = AudioServer::kSampleRate;
    qCInfo(lcTap).noquote() << QStringLiteral("ORVO system tap started (output %1, rate %2Hz)")
                                   .arg(m_outputDevice)
                                   .arg(m_sampleRate, 0, 'f', 6);
    scheduleWatchdog();
    return {};
}

void OrvoSystemAudioTap::destroy()
{
    m_stream.reset(); // no callback runs after this returns
}

void OrvoSystemAudioTap::scheduleWatchdog()
{
    const qint64 snapshot = m_fireCount.load();
    // Each new check outdates the earlier ones: a timer set with generation 4 is ignored once the
    // count is 5.
    const quint64 generation = ++m_generation;
    QTimer::singleShot(m_watchdogMs, m_worker, [this, snapshot, generation] {
        if (generation == m_generation)
            watchdogCheck(snapshot);
    });
}

void OrvoSystemAudioTap::watchdogCheck(qint64 snapshot)
{
    if (!m_begun || !m_stream)
        return;
    // One new block is enough: with a snapshot of 120, a count of 121 passes and 120 means a
    // stall.
    if (m_fireCount.load() > snapshot) {
        m_buildAttempts = 0;
        return;
    }
    // Three rebuilds are allowed: checks that find 0, 1 or 2 attempts rebuild, and one that finds
    // 3 gives up, leaving the stream open.
    if (m_buildAttempts > 2) {
        qCCritical(lcTap) << "ORVO tap not clocking after retries — will retry on next device change";
        emit rebuilt(false);
        return;
    }
    const int attempt = ++m_buildAttempts;
    qCInfo(lcTap).noquote() << QStringLiteral("ORVO tap not clocking — rebuild attempt %1").arg(attempt);
    destroy();
    auto started = start();
    if (!started)
        qCCritical(lcTap).noquote() << "ORVO watchdog rebuild failed:" << started.error().text();
    // True says only that the stream opened; the check scheduled by start() finds out whether it
    // delivers. The signal is emitted on the tap's thread.
    emit rebuilt(started.ok());
}

void OrvoSystemAudioTap::rebuildForOutputChange()
{
    if (!m_begun)
        return;
    qCInfo(lcTap) << "ORVO output device changed — rebuilding tap";
    m_buildAttempts = 0;
    // start() advances the generation only on success, so this outdates the old check even if the
    // reopening fails.
    ++m_generation;
    destroy();
    auto started = start();
    if (!started)
        qCCritical(lcTap).noquote() << "ORVO tap rebuild failed:" << started.error().text();
    emit rebuilt(started.ok());
}

// Each failure here returns quietly, so recording goes on without the inhibitor.
void OrvoSystemAudioTap::acquireInhibitor()
{
    if (m_inhibitorFd >= 0)
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusInterface login(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!login.isValid())
        return;
    login.setTimeout(2000);
    const QDBusReply<QDBusUnixFileDescriptor> reply
        = login.call(QStringLiteral("Inhibit"), QStringLiteral("idle"), QStringLiteral("Parleyhound"),
                     QStringLiteral("Recording a meeting"), QStringLiteral("block"));
    // The reply closes its own descriptor when destroyed; the duplicate keeps the inhibitor held
    // until releaseInhibitor().
    if (reply.isValid() && reply.value().isValid())
        m_inhibitorFd = ::dup(reply.value().fileDescriptor());
}

void OrvoSystemAudioTap::releaseInhibitor()
{
    if (m_inhibitorFd >= 0)
        ::close(m_inhibitorFd);
    m_inhibitorFd = -1;
}

} // namespace ph::speech

#include "moc_OrvoSystemAudioTap.cpp"
