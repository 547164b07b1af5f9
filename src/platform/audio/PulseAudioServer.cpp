/*
 * Mirrors the sound server's devices and clients, records from sources and plays sample buffers,
 * all over one libpulse connection with its own loop thread. Once ready, a context subscribes to
 * changes and queries everything; each event then queries its list again, and a list that differs
 * is committed to the mirror and announced by a queued signal. A failed context empties the mirror
 * and schedules a new attempt. The loop lock guards libpulse's objects, the mutex only the mirror
 * and its ready flag. Calls that wait for the server must come from a thread other than the
 * loop's.
 */
#include "platform/audio/PulseAudioServer.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

// Info and above are shown by default, so the notices of the server's absence and return appear
// without extra logging rules.
Q_LOGGING_CATEGORY(lcPulse, "com.Tarnwick.Mirel.platform.PulseAudio", QtInfoMsg)

namespace ph::platform::audio {
namespace {

// Bounds the wait for a complete mirror and, separately, the wait for each round trip.
constexpr auto kConnectWait = std::chrono::seconds(5);
// Pauses between attempts while the server is away: the first after a
// second, each next one twice as long, up to half a minute.
constexpr auto kFirstRetry = std::chrono::seconds(1);
constexpr auto kLongestRetry = std::chrono::seconds(30);
constexpr auto kStreamWait = std::chrono::seconds(5);
// Recording and playback share this mono format, so one frame is one float of 4 bytes, and a byte
// count divided by sizeof(float) is a count of frames.
constexpr pa_sample_spec kSpec {PA_SAMPLE_FLOAT32LE, AudioServer::kSampleRate, 1};

QString prop(const pa_proplist *list, const char *key)
{
    const char *value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// A client without a process id property gets pid 0, since toLongLong() yields 0 for an empty
// string; other missing properties become empty strings.
Client clientFrom(quint32 index, quint32 device, const pa_proplist *props, bool corked)
{
    Client client;
    client.index = index;
    client.device = device;
    client.pid = prop(props, PA_PROP_APPLICATION_PROCESS_ID).toLongLong();
    client.binary = prop(props, PA_PROP_APPLICATION_PROCESS_BINARY);
    client.appName = prop(props, PA_PROP_APPLICATION_NAME);
    client.appId = prop(props, PA_PROP_APPLICATION_ID);
    // The portal's id is used only when the client gave none of its own.
    if (client.appId.isEmpty())
        client.appId = prop(props, "pipewire.access.portal.app_id");
    client.corked = corked;
    return client;
}

// Runs `action` on the receiver's thread of `context` unless it is gone.
template<typename F> void post(QObject *context, F &&action)
{
    // Queued even when the caller is already on the receiver's thread, so the action doesn't run
    // inside a caller that may hold the loop lock.
    QMetaObject::invokeMethod(context, std::forward<F>(action), Qt::QueuedConnection);
}

} // namespace

// Owns the loop thread and the current context. Callbacks run on the loop thread with the loop
// lock held, so `context`, `retry` and the other reconnect fields need no guard of their own
// there; other threads take Lock before touching them.
class PulseAudioServer::Impl
{
public:
    PulseAudioServer *q;
    QByteArray appName;
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    // Set under the loop lock by the destructor; from then on no new attempt is scheduled.
    bool stopping = false;
    bool wasReady = false; // the last context got ready: its failure is a lost connection
    // The one pending attempt while the server is away (loop thread only).
    pa_time_event *retry = nullptr;
    std::chrono::seconds nextPause = kFirstRetry;
    bool absenceLogged = false; // the server's absence has been told once

    mutable std::mutex mutex; // guards `mirror` and `ready`
    std::condition_variable readyChanged;
    ServerState mirror;
    bool ready = false;

    // Holds the loop lock for a scope. On the loop thread it does nothing, and `loop` stays null
    // to say so: callbacks already run with the lock held, and libpulse forbids that thread to
    // take it.
    struct Lock
    {
        explicit Lock(pa_threaded_mainloop *l)
            : loop(pa_threaded_mainloop_in_thread(l) ? nullptr : l)
        {
            if (loop)
                pa_threaded_mainloop_lock(loop);
        }
        ~Lock()
        {
            if (loop)
                pa_threaded_mainloop_unlock(loop);
        }
        pa_threaded_mainloop *loop;
    };

    Impl(PulseAudioServer *owner, const QString &name)
        : q(owner)
        , appName(name.toUtf8())
    {
        loop = pa_threaded_mainloop_new();
        pa_threaded_mainloop_set_name(loop, "ph-pulse");
        // Locked before the start, so the new thread can't dispatch anything until the context and
        // its callbacks are in place.
        Lock lock(loop);
        pa_threaded_mainloop_start(loop);
        connectContext();
    }

    ~Impl()
    {
        {
            // The pending attempt and the context both belong to the loop, so they are released
            // while it still exists.
            Lock lock(loop);
            stopping = true;
            if (retry) {
                pa_mainloop_api *api = pa_threaded_mainloop_get_api(loop);
                api->time_free(retry);
                retry = nullptr;
            }
            dropContext();
        }
        // Stopping waits for the loop thread to end, and that thread may need the lock to get
        // there, so the lock must be released first or both would wait forever.
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }

    // With the loop locked.
    void connectContext()
    {
        pa_proplist *props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, appName.constData());
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "parleyhound");
        context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), appName.constData(), props);
        pa_proplist_free(props);
        pa_context_set_state_callback(context, &Impl::onContextState, this);
        pa_context_set_subscribe_callback(context, &Impl::onEvent, this);
        // Without a server the attempt fails and the next one follows after
        // a pause. (Asked not to fail, libpulse would wait for the server to
        // announce itself on the session bus, which a restarted server need
        // not do, and never try its socket again.) libpulse reports such a
        // failure both here and as a FAILED state; either schedules the one
        // next attempt.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
            noteAbsence(pa_strerror(pa_context_errno(context)));
            scheduleReconnect();
        }
    }

    // The server's absence is told once, until it is back.
    void noteAbsence(const char *reason)
    {
        if (absenceLogged)
            return;
        absenceLogged = true;
        // Expected in a session without a sound server: information with what
        // to do, not an error; the capture screens say it where it matters.
        qCInfo(lcPulse).nospace() << "No sound server to connect to (" << reason
                                  << "): recording and dictation wait until PulseAudio (or PipeWire's "
                                     "PulseAudio service) runs; it is tried again with growing pauses";
    }

    // Replaces the context after the current pause, outside its own
    // callbacks; until the server is back, every attempt schedules the next,
    // and at most one attempt is ever pending.
    void scheduleReconnect()
    {
        // A failed connect can come here twice, from the state callback and from connectContext().
        // The second call finds `retry` set and returns, so the pause is doubled once per attempt.
        if (retry || stopping)
            return;
        pa_mainloop_api *api = pa_threaded_mainloop_get_api(loop);
        struct timeval due;
        // time_new() takes a point in time, not a span, hence now plus the pause in microseconds.
        pa_gettimeofday(&due);
        pa_timeval_add(&due, pa_usec_t(std::chrono::microseconds(nextPause).count()));
        // The pauses run 1, 2, 4, 8, 16 and then 30 seconds, as 32 is cut to the limit.
        nextPause = std::min(nextPause * 2, kLongestRetry);
        retry = api->time_new(
            api, &due,
            [](pa_mainloop_api *a, pa_time_event *e, const struct timeval *, void *userdata) {
                auto *impl = static_cast<Impl *>(userdata);
                a->time_free(e);
                // Cleared before connectContext(), which may fail at once and must then be able to
                // schedule the next attempt.
                impl->retry = nullptr;
                if (impl->stopping)
                    return;
                impl->dropContext();
                impl->connectContext();
            },
            this);
    }

    // With the loop locked. The callbacks go before the disconnect, since disconnecting moves the
    // context to TERMINATED, which onContextState() would otherwise take for a failure and answer
    // with another attempt. Does nothing without a context.
    void dropContext()
    {
        if (!context)
            return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    static void onContextState(pa_context *c, void *userdata)
    {
        auto *self = static_cast<Impl *>(userdata);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY: {
            // Subscribing comes before the queries, so a change made while they are being answered
            // still brings an event and a fresh query.
            pa_operation_unref(pa_context_subscribe(
                c,
                pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                       | PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT
                                       | PA_SUBSCRIPTION_MASK_SERVER),
                nullptr, nullptr));
            self->queryServer();
            self->querySources();
            self->querySinks();
            self->queryRecordings();
            self->queryPlaybacks(true);
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: {
            if (self->stopping)
                break;
            // Every attempt without a server ends here: only the loss of a
            // connection is news.
            const bool lost = self->wasReady;
            self->wasReady = false;
            if (lost) {
                qCWarning(lcPulse) << "Lost the sound server; reconnecting";
                // The warning above counts as the notice: failed attempts that follow stay quiet,
                // and the return is still logged.
                self->absenceLogged = true;
                self->nextPause = kFirstRetry;
            } else {
                self->noteAbsence(pa_strerror(pa_context_errno(c)));
            }
            {
                // From here waitReady() blocks again and state() returns an empty mirror, so no
                // stale devices are shown while the server is away.
                std::lock_guard guard(self->mutex);
                self->ready = false;
                self->mirror = ServerState();
            }
            if (lost)
                post(self->q, [q = self->q] { emit q->connectionChanged(false); });
            self->scheduleReconnect();
            break;
        }
        default: break;
        }
    }

    // The event's index and kind (new, change, remove) are ignored: the whole list concerned is
    // queried again, and commit() stays silent when the answer brings no difference.
    static void onEvent(pa_context *, pa_subscription_event_type_t type, uint32_t, void *userdata)
    {
        auto *self = static_cast<Impl *>(userdata);
        switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
        case PA_SUBSCRIPTION_EVENT_SERVER: self->queryServer(); break;
        case PA_SUBSCRIPTION_EVENT_SOURCE: self->querySources(); break;
        case PA_SUBSCRIPTION_EVENT_SINK: self->querySinks(); break;
        case PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT: self->queryRecordings(); break;
        case PA_SUBSCRIPTION_EVENT_SINK_INPUT: self->queryPlaybacks(false); break;
        default: break;
        }
    }

    // Each query gathers its list and commits it at the end; the server
    // answers in order, so the last commit is the freshest.
    template<typename T> struct Gather
    {
        Impl *self;
        QList<T> items;
        // Set only on the playback query sent right after connecting.
        bool completesConnect = false;
    };

    void queryServer()
    {
        pa_operation_unref(pa_context_get_server_info(
            context,
            [](pa_context *, const pa_server_info *info, void *userdata) {
                auto *self = static_cast<Impl *>(userdata);
                // The request failed; the names known so far stay.
                if (!info)
                    return;
                bool changed;
                {
                    std::lock_guard guard(self->mutex);
                    const QString source = QString::fromUtf8(info->default_source_name);
                    const QString sink = QString::fromUtf8(info->default_sink_name);
                    changed = source != self->mirror.defaultSource || sink != self->mirror.defaultSink;
                    self->mirror.defaultSource = source;
                    self->mirror.defaultSink = sink;
                }
                // isReady() locks the mutex itself, so it must come after the guard's scope: one
                // thread can't lock a std::mutex twice. Changes found while the first answers come
                // in are not announced one by one; connectionChanged(true) stands for them all.
                if (changed && self->isReady())
                    post(self->q, [q = self->q] { emit q->defaultsChanged(); });
            },
            this));
    }

    bool isReady() const
    {
        std::lock_guard guard(mutex);
        return ready;
    }

    // Replaces one mirrored list, chosen by member pointer, and posts `signal` only if the list
    // differs and the mirror is complete. The comparison is by position, so the same items in
    // another order count as a change.
    template<typename T> void commit(QList<T> ServerState::*field, QList<T> items, void (PulseAudioServer::*signal)())
    {
        bool changed;
        {
            std::lock_guard guard(mutex);
            changed = mirror.*field != items;
            mirror.*field = std::move(items);
        }
        if (changed && isReady())
            post(q, [q = q, signal] { emit(q->*signal)(); });
    }

    // Fills what sources and sinks have in common; the callers add the monitor details. A null
    // name or description becomes an empty string.
    static Device deviceFrom(quint32 index, const char *name, const char *description, const pa_proplist *props,
                             int channels, bool running)
    {
        Device device;
        device.index = index;
        device.name = QString::fromUtf8(name);
        device.description = QString::fromUtf8(description);
        device.transport = transportFromBus(prop(props, PA_PROP_DEVICE_BUS));
        device.channels = channels;
        device.isRunning = running;
        return device;
    }

    void querySources()
    {
        pa_operation_unref(pa_context_get_source_info_list(
            context,
            [](pa_context *, const pa_source_info *info, int eol, void *userdata) {
                auto *gather = static_cast<Gather<Device> *>(userdata);
                // `eol` is 0 for an item, positive after the last one and negative on an error. An
                // error leaves the old list in the mirror. Either end deletes the gather, which
                // nothing else owns; the other list queries work the same way.
                if (eol) {
                    if (eol > 0)
                        gather->self->commit(&ServerState::sources, std::move(gather->items),
                                             &AudioServer::devicesChanged);
                    delete gather;
                    return;
                }
                Device device = deviceFrom(info->index, info->name, info->description, info->proplist,
                                           info->sample_spec.channels, info->state == PA_SOURCE_RUNNING);
                // Either sign is enough: a link to the sink being monitored, or a device class
                // that says so.
                device.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX
                    || prop(info->proplist, PA_PROP_DEVICE_CLASS) == QLatin1String("monitor");
                gather->items.append(device);
            },
            new Gather<Device> {this, {}}));
    }

    void querySinks()
    {
        pa_operation_unref(pa_context_get_sink_info_list(
            context,
            [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
                auto *gather = static_cast<Gather<Device> *>(userdata);
                if (eol) {
                    if (eol > 0)
                        gather->self->commit(&ServerState::sinks, std::move(gather->items),
                                             &AudioServer::devicesChanged);
                    delete gather;
                    return;
                }
                Device device = deviceFrom(info->index, info->name, info->description, info->proplist,
                                           info->sample_spec.channels, info->state == PA_SINK_RUNNING);
                // The name of the source that carries this sink's output, in the form
                // openRecording() takes as `source`.
                device.monitorSource = QString::fromUtf8(info->monitor_source_name);
                gather->items.append(device);
            },
            new Gather<Device> {this, {}}));
    }

    void queryRecordings()
    {
        pa_operation_unref(pa_context_get_source_output_info_list(
            context,
            [](pa_context *, const pa_source_output_info *info, int eol, void *userdata) {
                auto *gather = static_cast<Gather<Client> *>(userdata);
                if (eol) {
                    if (eol > 0)
                        gather->self->commit(&ServerState::recordings, std::move(gather->items),
                                             &AudioServer::clientsChanged);
                    delete gather;
                    return;
                }
                // The client's `device` is a source index here and a sink index in
                // queryPlaybacks().
                gather->items.append(clientFrom(info->index, info->source, info->proplist, info->corked));
            },
            new Gather<Client> {this, {}}));
    }

    // The first query after connecting ends with this one (the server answers
    // in order), so it marks the mirror complete.
    void queryPlaybacks(bool completesConnect)
    {
        pa_operation_unref(pa_context_get_sink_input_info_list(
            context,
            [](pa_context *, const pa_sink_input_info *info, int eol, void *userdata) {
                auto *gather = static_cast<Gather<Client> *>(userdata);
                if (eol) {
                    Impl *self = gather->self;
                    if (eol > 0)
                        self->commit(&ServerState::playbacks, std::move(gather->items), &AudioServer::clientsChanged);
                    if (gather->completesConnect) {
                        {
                            // Both flags turn true under one lock, so a caller released by
                            // waitReady() finds `connected` set in the mirror too.
                            std::lock_guard guard(self->mutex);
                            self->ready = true;
                            self->mirror.connected = true;
                        }
                        self->wasReady = true;
                        self->nextPause = kFirstRetry;
                        if (self->absenceLogged)
                            qCInfo(lcPulse) << "The sound server is back";
                        self->absenceLogged = false;
                        self->readyChanged.notify_all();
                        post(self->q, [q = self->q] { emit q->connectionChanged(true); });
                    }
                    delete gather;
                    return;
                }
                gather->items.append(clientFrom(info->index, info->sink, info->proplist, info->corked));
            },
            new Gather<Client> {this, {}, completesConnect}));
    }

    // Blocks until the mirror is complete, for at most five seconds, and returns at once when it
    // already is. Not for the loop thread, whose callbacks set `ready`, nor for a caller that
    // holds the loop lock.
    bool waitReady()
    {
        std::unique_lock guard(mutex);
        return readyChanged.wait_for(guard, kConnectWait, [this] { return ready; });
    }

    // One request answered by the server: everything it sent before has been
    // handled by then.
    bool roundTrip()
    {
        // Shared with the callback: after a timeout this function has returned, and a late answer
        // must still find a live promise.
        auto done = std::make_shared<std::promise<void>>();
        auto answered = done->get_future();
        {
            Lock lock(loop);
            if (!context || pa_context_get_state(context) != PA_CONTEXT_READY)
                return false;
            // libpulse passes only a plain pointer, so a heap copy of the shared_ptr carries the
            // ownership until the callback deletes it.
            auto *holder = new std::shared_ptr<std::promise<void>>(done);
            pa_operation_unref(pa_context_get_server_info(
                context,
                [](pa_context *, const pa_server_info *, void *userdata) {
                    auto *h = static_cast<std::shared_ptr<std::promise<void>> *>(userdata);
                    (*h)->set_value();
                    delete h;
                },
                holder));
        }
        // The loop lock is released by now; holding it would keep the loop thread from handling
        // the answer.
        return answered.wait_for(kConnectWait) == std::future_status::ready;
    }
};

namespace {

// One capture stream. Both handlers run on the loop thread with the loop lock held, so a handler
// that blocks stalls the whole connection. The first outcome goes into the promise openRecording()
// waits on; a failure after that goes to the failure handler. The loop must outlive the stream,
// because the destructor locks it.
class PulseRecordStream final : public RecordStream
{
public:
    PulseRecordStream(pa_threaded_mainloop *loop, AudioServer::SamplesHandler onSamples,
                      AudioServer::FailureHandler onFailure)
        : m_loop(loop)
        , m_onSamples(std::move(onSamples))
        , m_onFailure(std::move(onFailure))
    { }

    ~PulseRecordStream() override
    {
        // Keeps the loop thread out while the callbacks are cleared; after that neither handler is
        // called again. `m_stream` is null when connect() never ran or couldn't create a stream.
        PulseAudioServer::Impl::Lock lock(m_loop);
        if (!m_stream)
            return;
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }

    // With the loop locked.
    Expected<void, QString> connect(pa_context *context, const QString &source, int fragmentFrames)
    {
        pa_proplist *props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "Meeting capture");
        m_stream = pa_stream_new_with_proplist(context, "Meeting capture", &kSpec, nullptr, props);
        pa_proplist_free(props);
        if (!m_stream)
            return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        pa_stream_set_state_callback(m_stream, &PulseRecordStream::onState, this);
        pa_stream_set_read_callback(m_stream, &PulseRecordStream::onRead, this);
        pa_buffer_attr attr;
        // uint32_t(-1) leaves a value to the server. The three fields on the next line concern
        // playback only.
        attr.maxlength = uint32_t(-1);
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        // Counted in bytes: 480 frames give 1920. A count of 0 or less is raised to one frame, 4
        // bytes.
        attr.fragsize = uint32_t(std::max(fragmentFrames, 1) * int(sizeof(float)));
        const QByteArray name = source.toUtf8();
        // DONT_MOVE keeps the stream on the source asked for, and ADJUST_LATENCY lets the server
        // fit the device's latency to the fragment size. Success here means only that the request
        // was made; onState() learns the outcome.
        if (pa_stream_connect_record(m_stream, name.constData(), &attr,
                                     pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE))
            < 0)
            return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        return {};
    }

    // To be called once, as a promise gives out its future a single time.
    std::future<QString> opened() { return m_opened.get_future(); }

private:
    static void onState(pa_stream *stream, void *userdata)
    {
        auto *self = static_cast<PulseRecordStream *>(userdata);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            // A promise throws on a second value, so `m_reported` lets only the first outcome
            // reach it.
            if (!self->m_reported) {
                self->m_reported = true;
                self->m_opened.set_value(QString());
            }
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED: {
            const QString reason = QString::fromUtf8(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
            if (!self->m_reported) {
                self->m_reported = true;
                self->m_opened.set_value(reason.isEmpty() ? QStringLiteral("stream closed") : reason);
            } else if (self->m_onFailure) {
                self->m_onFailure(reason);
            }
            break;
        }
        default: break;
        }
    }

    // Takes fragment after fragment until the buffer is empty. `data` is valid only until the
    // drop, so the handler must copy what it keeps. A hole has a size but null data and must be
    // dropped too, or the next peek would return it again; when peek finds nothing at all, there
    // is nothing to drop.
    static void onRead(pa_stream *stream, size_t, void *userdata)
    {
        auto *self = static_cast<PulseRecordStream *>(userdata);
        const void *data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // A hole (no data for a stretch) is skipped; both sides are
            // paired by arrival anyway.
            if (data && self->m_onSamples)
                self->m_onSamples(static_cast<const float *>(data), bytes / sizeof(float));
            pa_stream_drop(stream);
        }
    }

    pa_threaded_mainloop *m_loop;
    pa_stream *m_stream = nullptr;
    AudioServer::SamplesHandler m_onSamples;
    AudioServer::FailureHandler m_onFailure;
    std::promise<QString> m_opened;
    bool m_reported = false;
};

// One sound being played. It owns itself: play() creates it and finish() releases the stream,
// reports and deletes it, so nothing may touch it after finish().
struct Playback
{
    // Kept until the stream is ready, which is when they are written.
    std::vector<float> samples;
    // The result is dropped if this object is destroyed first.
    QPointer<QObject> context;
    std::function<void(const AudioServer::Played &)> done;
    bool finished = false;

    // With the loop locked; `failure` is empty when the samples were played.
    void finish(pa_stream *stream, const QString &failure)
    {
        if (finished)
            return;
        finished = true;
        // Cleared before the disconnect, which ends in TERMINATED and would otherwise call
        // finish() again from inside itself.
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        if (context && done) {
            const auto played = failure.isEmpty() ? AudioServer::Played() : AudioServer::Played(failure);
            // The action holds its own copy of `done`, since this object is deleted before the
            // action runs.
            post(context.data(), [done = done, played] { done(played); });
        }
        delete this;
    }
};

} // namespace

// Returns without waiting for the server. What the loop thread posts meanwhile is queued and
// arrives once the event loop of this object's thread runs.
PulseAudioServer::PulseAudioServer(const QString &applicationName, QObject *parent)
    : AudioServer(parent)
    , d(std::make_unique<Impl>(this, applicationName))
{ }

// Defined here because unique_ptr needs the complete Impl to delete it. Impl goes before the
// QObject base, so the loop thread has ended before the receiver of its posts is destroyed.
PulseAudioServer::~PulseAudioServer() = default;

// Returns a copy made under the mutex, so the caller can keep it while the loop thread goes on
// changing the mirror. While a connection is being set up, the copy may hold some lists and not
// yet others.
ServerState PulseAudioServer::state() const
{
    std::lock_guard guard(d->mutex);
    return d->mirror;
}

// After the first round trip the events sent so far have been handled, and so their queries are on
// the way. The second request is answered after those queries, so their lists are in the mirror by
// then. One trip alone could return before them.
bool PulseAudioServer::sync()
{
    return d->waitReady() && d->roundTrip() && d->roundTrip();
}

// May block for five seconds until the mirror is complete and five more until the stream opens. On
// failure the stream is destroyed before this returns. Samples can reach `onSamples` before the
// caller has the recording in hand, as they follow READY on the loop thread.
AudioServer::Recording PulseAudioServer::openRecording(const QString &source, int fragmentFrames,
                                                       SamplesHandler onSamples, FailureHandler onFailure)
{
    if (!d->waitReady())
        return QStringLiteral("no sound server");
    auto stream = std::make_unique<PulseRecordStream>(d->loop, std::move(onSamples), std::move(onFailure));
    std::future<QString> opened = stream->opened();
    {
        // Held only while the stream is started; the wait below needs the loop thread free to
        // report the outcome.
        Impl::Lock lock(d->loop);
        if (!d->context)
            return QString();
        if (auto connected = stream->connect(d->context, source, fragmentFrames); !connected)
            return connected.error();
    }
    if (opened.wait_for(kStreamWait) != std::future_status::ready)
        return QStringLiteral("the sound server did not answer");
    if (QString refused = opened.get(); !refused.isEmpty())
        return refused;
    return std::unique_ptr<RecordStream>(std::move(stream));
}

// Returns without waiting. With no ready context the failure is posted to `context` straight away;
// otherwise the stream is connected, the samples are written when it gets ready, and the end of
// the drain or a failure reports through finish().
void PulseAudioServer::play(const QString &sink, std::vector<float> samples, QObject *context,
                            std::function<void(const Played &)> done)
{
    auto *playback = new Playback {std::move(samples), context, std::move(done)};
    Impl::Lock lock(d->loop);
    pa_stream *stream = d->context && pa_context_get_state(d->context) == PA_CONTEXT_READY
        ? pa_stream_new(d->context, "Test tone", &kSpec, nullptr)
        : nullptr;
    if (!stream) {
        if (playback->context && playback->done)
            post(playback->context.data(), [done = playback->done] { done(QStringLiteral("no sound server")); });
        delete playback;
        return;
    }
    pa_stream_set_state_callback(
        stream,
        [](pa_stream *s, void *userdata) {
            auto *p = static_cast<Playback *>(userdata);
            switch (pa_stream_get_state(s)) {
            case PA_STREAM_READY:
                // Without a free callback libpulse copies the samples. The size is in bytes: 1000
                // samples are 4000.
                pa_stream_write(s, p->samples.data(), p->samples.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
                // The drain is answered once everything written has been played, which is the
                // normal end. The state callback stays set meanwhile, so a stream that fails first
                // is reported too.
                pa_operation_unref(pa_stream_drain(
                    s,
                    [](pa_stream *st, int ok, void *u) {
                        static_cast<Playback *>(u)->finish(st, ok ? QString() : QStringLiteral("the playback failed"));
                    },
                    p));
                break;
            case PA_STREAM_FAILED:
            case PA_STREAM_TERMINATED: p->finish(s, QStringLiteral("the playback stream ended")); break;
            default: break;
            }
        },
        playback);
    const QByteArray name = sink.toUtf8();
    // An empty name is passed as null, which means the server's default sink.
    if (pa_stream_connect_playback(stream, name.isEmpty() ? nullptr : name.constData(), nullptr, PA_STREAM_NOFLAGS,
                                   nullptr, nullptr)
        < 0)
        playback->finish(stream, QString::fromUtf8(pa_strerror(pa_context_errno(d->context))));
}

} // namespace ph::platform::audio

#include "moc_PulseAudioServer.cpp"
