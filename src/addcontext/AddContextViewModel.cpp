/*
 * Keeps two text fields with delayed saves and runs a dictation that adds to one of them.
 * Dictation passes from startMic through the session reply to sessionOpened, which connects the
 * socket and then opens the microphone. Audio leaves through sendChunk, and transcripts come back
 * through handleMicMessage to appendTranscript. Failures end in endDictation, and stopMic is the
 * shared teardown. Each asynchronous step carries the start number it was made with and compares
 * it with m_start before acting.
 */
#include "addcontext/AddContextViewModel.h"

#include "core/CompanyDomain.h"

#include "capture/CaptureProcessor.h"
#include "capture/InputDeviceSelection.h"
#include "core/Json.h"
#include "core/Loopback.h"
#include "core/WebSocketClient.h"
#include "livecall/PreCallState.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"
#include "records/LiveCallEndpoints.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <vector>

// The threshold is info, so the debug lines about saves stay silent unless logging rules enable
// them.
Q_LOGGING_CATEGORY(lcAddContext, "com.Tarnwick.Mirel.addcontext.AddContextViewModel", QtInfoMsg)

namespace ph::addcontext {

using platform::audio::AudioServer;
using platform::audio::Device;
using platform::audio::ServerState;

namespace {

const QString kSessionFailed = QStringLiteral("Dictation could not start. Check your connection and try again.");
const QString kNoMicrophone = QStringLiteral("No microphone is available for dictation.");
const QString kMicrophoneRefused = QStringLiteral("The microphone could not be opened for dictation.");
const QString kMicrophoneLost = QStringLiteral("Dictation stopped: the microphone went away.");
const QString kServiceClosed = QStringLiteral("Dictation stopped: the transcription service closed the connection.");
// The number in this text is written out by hand and has to follow kMaxContextLength.
const QString kContextFull = QStringLiteral("Dictation stopped: the context is full (1,000 characters).");

// The first `length` UTF-16 units, never splitting a surrogate pair.
QString leftWhole(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    // With a limit of 1,000 and a high surrogate at index 999, the cut moves to 999 units, so half
    // a character is never kept.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

// The user's voice leaves the machine only encrypted: "wss", or "ws" to this
// computer (the development backend).
bool isUsableSocketAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"wss")
        return true;
    return url.scheme() == u"ws" && isLoopbackHost(url.host());
}

// The device another process records from (a meeting application), if any.
std::optional<QString> micUserDevice(const ServerState &state, qint64 ownPid)
{
    for (const auto &client : state.recordings) {
        // Clients with pid 0 and this program's own recordings are passed over. A client on a
        // monitor or on an unknown source does not end the search either; the next one is tried.
        if (client.pid == 0 || client.pid == ownPid)
            continue;
        if (const Device *device = state.sourceByIndex(client.device); device && !device->isMonitor)
            return device->name;
    }
    return std::nullopt;
}

} // namespace

// Turns the sound server's float blocks into whole 120 ms chunks of 16-bit
// little-endian PCM. Used on the sound server's thread only.
struct AddContextViewModel::Capture
{
    // Carries the unfinished chunk from one block to the next. What remains when the recording
    // ends is never delivered.
    std::vector<char> bytes;

    template<typename Deliver> void push(const float *samples, size_t count, Deliver deliver)
    {
        for (size_t i = 0; i < count; ++i) {
            const qint16 value = capture::CaptureProcessor::toPcm16(samples[i]);
            char le[2];
            qToLittleEndian(value, le);
            bytes.push_back(le[0]);
            bytes.push_back(le[1]);
            // A full chunk is 5,760 samples of 2 bytes, 11,520 bytes. With blocks of 4,000
            // samples, the first leaves 8,000 bytes here; the second completes a chunk at its
            // 1,760th sample and leaves 4,480 bytes.
            if (bytes.size() == size_t(kChunkFrames) * 2) {
                // QByteArray copies the bytes, so clearing the buffer afterwards does not touch
                // the delivered chunk.
                deliver(QByteArray(bytes.data(), qsizetype(bytes.size())));
                bytes.clear();
            }
        }
    }
};

// A clock or sound server passed in is kept by reference and must outlive the model. The defaults
// pointer may stay null; openMicrophone tests it.
AddContextViewModel::AddContextViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_clock(dependencies.clock ? *dependencies.clock : Clock::shared())
    , m_audioServer(dependencies.audioServer ? *dependencies.audioServer : AudioServer::shared())
    , m_defaults(dependencies.defaults)
    , m_websiteSave(m_clock.createTimer())
    , m_contextSave(m_clock.createTimer())
    , m_dictationTimeout(m_clock.createTimer())
{
    for (Timer *timer : {m_websiteSave.get(), m_contextSave.get(), m_dictationTimeout.get()})
        timer->setSingleShot(true);
    connect(m_websiteSave.get(), &Timer::timeout, this, [this] { saveField(Field::Website); });
    connect(m_contextSave.get(), &Timer::timeout, this, [this] { saveField(Field::Context); });
    connect(m_dictationTimeout.get(), &Timer::timeout, this, [this] {
        qCInfo(lcAddContext, "Dictation reached its %lld s limit", qlonglong(kDictationLimit.count() / 1000));
        stopMic();
    });
}

AddContextViewModel::~AddContextViewModel()
{
    // The recording's callbacks end before its destructor returns, so none
    // runs into a model that is gone.
    m_recording.reset();
    // Calls already posted to this object are discarded by Qt when it is destroyed, so chunks
    // still in the queue need no handling here.
    m_socket.reset();
}

void AddContextViewModel::setPreCallState(livecall::PreCallState *state)
{
    m_preCallState = state;
}

void AddContextViewModel::setNetworkClient(std::optional<NetworkClient> client)
{
    const bool could = canDictate();
    m_networkClient = std::move(client);
    // Losing the client ends a running dictation, while replacing it with another leaves the
    // dictation alone and emits nothing.
    if (!m_networkClient && m_isMicActive)
        stopMic();
    if (could != canDictate())
        emit canDictateChanged();
}

void AddContextViewModel::setCompanyWebsite(const QString &text)
{
    if (m_companyWebsite == text)
        return;
    m_companyWebsite = text;
    emit companyWebsiteChanged();
}

void AddContextViewModel::setContextText(const QString &text)
{
    // Trimming comes before the comparison, so a text that differs only beyond the limit counts as
    // unchanged.
    const QString kept = leftWhole(text, kMaxContextLength);
    if (m_contextText == kept) {
        // A paste past the limit: the field still shows the long text.
        if (kept != text)
            emit contextTextChanged();
        return;
    }
    m_contextText = kept;
    emit contextTextChanged();
}

void AddContextViewModel::load()
{
    // A missing state or value loads as empty text and replaces what the field held.
    setCompanyWebsite(m_preCallState ? m_preCallState->companyWebsite().value_or(QString()) : QString());
    setContextText(m_preCallState ? m_preCallState->preCallContext().value_or(QString()) : QString());
}

void AddContextViewModel::reset()
{
    setCompanyWebsite({});
    setContextText({});
    if (m_preCallState)
        m_preCallState->setCompanyWebsite(std::nullopt);
    // Tested again because the QPointer turns null if the state was destroyed during the call
    // before.
    if (m_preCallState)
        m_preCallState->setPreCallContext(std::nullopt);
    stopMic();
    // Stopped last, so a save that a listener schedules in answer to the change signals above is
    // dropped too.
    m_websiteSave->stop();
    m_contextSave->stop();
}

// Each call starts the field's wait afresh: edits at 0 and 600 ms lead to one save, at 1,600 ms.
void AddContextViewModel::scheduleSave(Field field)
{
    (field == Field::Website ? m_websiteSave : m_contextSave)->start(kSaveDelay);
}

bool AddContextViewModel::hasPendingSave(Field field) const
{
    return (field == Field::Website ? m_websiteSave : m_contextSave)->isActive();
}

void AddContextViewModel::flushPendingSaves()
{
    for (const Field field : {Field::Website, Field::Context}) {
        if (hasPendingSave(field))
            saveField(field);
    }
}

void AddContextViewModel::close()
{
    // Dictation ends first, so no transcript can arrive after the flush; text it has already added
    // has a save pending and goes out below.
    stopMic();
    flushPendingSaves();
}

// Reached from the field's timer or from a flush. Stopping the timer first keeps a flushed field
// from being saved a second time when its wait would have ended.
void AddContextViewModel::saveField(Field field)
{
    (field == Field::Website ? m_websiteSave : m_contextSave)->stop();
    if (field == Field::Website) {
        // Only the pre-call state receives the form with a scheme; the field keeps what was typed.
        // An empty result is stored as no value, not as an empty string.
        const QString website = websiteWithScheme(m_companyWebsite);
        if (m_preCallState)
            m_preCallState->setCompanyWebsite(website.isEmpty() ? std::nullopt : std::optional<QString>(website));
        setWebsiteSaved(true);
        qCDebug(lcAddContext, "Website saved (%lld characters)", qlonglong(website.size()));
    } else {
        if (m_preCallState)
            m_preCallState->setPreCallContext(m_contextText.isEmpty() ? std::nullopt
                                                                      : std::optional<QString>(m_contextText));
        setContextSaved(true);
        qCDebug(lcAddContext, "Context saved (%lld characters)", qlonglong(m_contextText.size()));
    }
    m_clock.singleShot(kSavedBadgeTime, this, [this] { clearSavedFlags(); });
}

void AddContextViewModel::clearSavedFlags()
{
    setWebsiteSaved(false);
    setContextSaved(false);
}

void AddContextViewModel::setWebsiteSaved(bool saved)
{
    if (m_isWebsiteSaved == saved)
        return;
    m_isWebsiteSaved = saved;
    emit isWebsiteSavedChanged();
}

void AddContextViewModel::setContextSaved(bool saved)
{
    if (m_isContextSaved == saved)
        return;
    m_isContextSaved = saved;
    emit isContextSavedChanged();
}

void AddContextViewModel::setMicActive(bool active)
{
    // stopMic calls this even when nothing is running; the test keeps that case silent.
    if (m_isMicActive == active)
        return;
    m_isMicActive = active;
    emit isMicActiveChanged();
}

void AddContextViewModel::setDictationError(const QString &text)
{
    if (m_dictationError == text)
        return;
    m_dictationError = text;
    emit dictationErrorChanged();
}

// ---- Dictation

void AddContextViewModel::toggleMic()
{
    if (m_isMicActive)
        stopMic();
    else
        startMic();
}

void AddContextViewModel::startMic()
{
    if (!m_networkClient)
        return;
    // A start while one runs replaces it: what the old one opened closes first.
    stopMic();
    // stopMic has just raised the number as well: from 4 it goes to 5 there and to 6 here, so
    // whatever still carries 4 is ignored.
    const quint64 start = ++m_start;
    setDictationError({});
    // Active from the request on, not from the first sound, so a toggle while the session is being
    // fetched cancels it.
    setMicActive(true);
    m_chunksSent = m_transcripts = m_charactersAdded = 0;
    qCInfo(lcAddContext, "Dictation %llu: requesting a transcription session", qulonglong(start));
    m_networkClient->request<records::GladiaSessionResponse>(
        records::LiveCallEndpoints::gladiaSession(records::GladiaSessionRequest::forDictation()), this,
        [this, start](const APIResult<records::GladiaSessionResponse> &reply) {
            if (start != m_start) {
                qCInfo(lcAddContext, "Dictation %llu: the session answered after its stop; dropped", qulonglong(start));
                return;
            }
            if (!reply) {
                qCWarning(lcAddContext, "Dictation %llu: the session request failed", qulonglong(start));
                return endDictation(kSessionFailed);
            }
            // Strict mode makes a malformed address invalid instead of repairing it, and the check
            // below then refuses it.
            const QUrl url(reply->url, QUrl::StrictMode);
            if (!isUsableSocketAddress(url)) {
                qCWarning(lcAddContext, "Dictation %llu: the session's address is not a socket address",
                          qulonglong(start));
                return endDictation(kSessionFailed);
            }
            sessionOpened(start, url);
        });
}

void AddContextViewModel::sessionOpened(quint64 start, const QUrl &url)
{
    m_socket = std::make_unique<WebSocketClient>(&m_clock);
    // A lost connection ends the dictation rather than being retried.
    m_socket->autoReconnect = false;
    WebSocketClient *socket = m_socket.get();
    // The handlers are connected before connectTo, so no early state change is missed.
    connect(socket, &WebSocketClient::stateChanged, this,
            [this, start](const WebSocketClient::State &state) { socketStateChanged(start, state.kind); });
    connect(socket, &WebSocketClient::messageReceived, this, [this, start](const WebSocketClient::Message &message) {
        // handleMicMessage compares the number itself; the error branch has to do it here, or an
        // old socket's error would end a newer dictation. Other kinds of message are ignored.
        if (const auto *text = std::get_if<QString>(&message))
            handleMicMessage(start, *text);
        else if (std::holds_alternative<WebSocketClient::Error>(message) && start == m_start) {
            qCWarning(lcAddContext, "Dictation %llu: the transcription socket failed", qulonglong(start));
            endDictation(kServiceClosed);
        }
    });
    socket->connectTo(url);
    // The microphone opens without waiting for the socket. On failure, endDictation has already
    // torn everything down, so the limit timer must not be started.
    if (!openMicrophone(start))
        return;
    m_dictationTimeout->start(kDictationLimit);
    qCInfo(lcAddContext, "Dictation %llu: capturing", qulonglong(start));
}

// Returns false only after endDictation has stopped the dictation and set the error, so the caller
// just leaves.
bool AddContextViewModel::openMicrophone(quint64 start)
{
    const ServerState state = m_audioServer.state();
    const QString saved = m_defaults
        ? m_defaults->string(QString::fromLatin1(capture::InputDeviceSelection::kSelectedInputKey))
        : QString();
    // Without a connection to the sound server no device is looked for, which ends in the same
    // error as having none.
    const std::optional<Device> device = state.connected ? capture::InputDeviceSelection::preferredInputDevice(
                                             state, micUserDevice(state, m_audioServer.ownPid()), saved)
                                                         : std::nullopt;
    if (!device) {
        qCWarning(lcAddContext, "Dictation %llu: no microphone", qulonglong(start));
        endDictation(kNoMicrophone);
        return false;
    }
    // Shared, because the callback may be handed to two openRecording calls and its copies must
    // fill the same buffer.
    auto capture = std::make_shared<Capture>();
    // Runs on the sound server's thread, so it uses the model only as the target of the posted
    // call; members are read later, in sendChunk.
    auto onSamples = [this, capture, start](const float *samples, size_t count) {
        capture->push(samples, count, [this, start](QByteArray chunk) {
            QMetaObject::invokeMethod(
                this, [this, start, chunk = std::move(chunk)] { sendChunk(start, chunk); }, Qt::QueuedConnection);
        });
    };
    auto onFailure = [this, start](const QString &) {
        QMetaObject::invokeMethod(
            this,
            [this, start] {
                // The number is compared on the main thread, where m_start changes. A stream that
                // fails after its dictation was stopped or replaced reports nothing.
                if (start != m_start)
                    return;
                qCWarning(lcAddContext, "Dictation %llu: the microphone stream ended", qulonglong(start));
                endDictation(kMicrophoneLost);
            },
            Qt::QueuedConnection);
    };
    auto recording = m_audioServer.openRecording(device->name, kChunkFrames, onSamples, onFailure);
    // When the refused device already was the default, a second attempt would only repeat the
    // first, so it is skipped.
    if (!recording && device->name != state.defaultSource) {
        // The chosen device refused: the default microphone will do.
        const auto fallback = capture::InputDeviceSelection::inputDevice(state, state.defaultSource);
        if (fallback && capture::InputDeviceSelection::isUsableInputDevice(*fallback))
            recording = m_audioServer.openRecording(fallback->name, kChunkFrames, onSamples, onFailure);
    }
    if (!recording) {
        qCWarning(lcAddContext, "Dictation %llu: the microphone refused to open", qulonglong(start));
        endDictation(kMicrophoneRefused);
        return false;
    }
    // Kept in the member because destroying the recording is what ends the capture; stopMic relies
    // on this.
    m_recording = std::move(recording.value());
    return true;
}

void AddContextViewModel::sendChunk(quint64 start, const QByteArray &chunk)
{
    if (start != m_start || !m_isMicActive || !m_socket)
        return;
    if (m_socket->state().kind != WebSocketClient::State::Connected) {
        // The socket is still opening: keep the first words.
        if (m_pendingChunks.size() < kMaxPendingChunks)
            m_pendingChunks.append(chunk);
        return;
    }
    m_socket->sendData(chunk);
    ++m_chunksSent;
}

void AddContextViewModel::socketStateChanged(quint64 start, int kind)
{
    if (start != m_start || !m_socket)
        return;
    if (kind == WebSocketClient::State::Connected) {
        // The list is emptied before sending, so no chunk can go out twice. The waiting chunks are
        // sent in the order they were captured, ahead of those still in the event queue.
        const QList<QByteArray> pending = std::exchange(m_pendingChunks, {});
        for (const QByteArray &chunk : pending) {
            m_socket->sendData(chunk);
            ++m_chunksSent;
        }
    } else if (kind == WebSocketClient::State::Disconnected) {
        // Reached only when the connection ends on its own: stopMic cuts the signals before it
        // closes the socket.
        qCInfo(lcAddContext, "Dictation %llu: the transcription socket closed", qulonglong(start));
        endDictation(kServiceClosed);
    }
}

void AddContextViewModel::handleMicMessage(quint64 start, const QString &text)
{
    // Each level of the message is checked before it is read, and any other shape is ignored
    // without ending the dictation. A transcript whose data holds an utterance with the text
    // "hello" adds "hello".
    if (start != m_start || !m_isMicActive)
        return;
    const auto message = json::parse(text.toUtf8());
    if (!message || !message->is_object())
        return;
    const auto type = message->find("type");
    if (type == message->end() || !type->is_string() || type->get<std::string>() != "transcript")
        return;
    const auto data = message->find("data");
    if (data == message->end() || !data->is_object())
        return;
    const auto utterance = data->find("utterance");
    if (utterance == data->end() || !utterance->is_object())
        return;
    const auto line = utterance->find("text");
    // An empty text is dropped here; appended, it would add a lone space.
    if (line == utterance->end() || !line->is_string() || line->get_ref<const std::string &>().empty())
        return;
    appendTranscript(QString::fromStdString(line->get<std::string>()));
}

void AddContextViewModel::appendTranscript(const QString &text)
{
    ++m_transcripts;
    const QString candidate = m_contextText.isEmpty() ? text : m_contextText + u' ' + text;
    // The joining space counts: 990 characters take a transcript of 9, reaching 1,000, but one of
    // 10 makes 1,001 and ends the dictation. That transcript is left out whole, not cut.
    if (candidate.size() > kMaxContextLength) {
        qCInfo(lcAddContext, "Dictation %llu: a transcript of %lld characters would pass the limit",
               qulonglong(m_start), qlonglong(text.size()));
        endDictation(kContextFull);
        return;
    }
    // Includes the joining space: "there" after "hi" adds 6. It must be computed before
    // setContextText replaces the old text.
    m_charactersAdded += int(candidate.size() - m_contextText.size());
    setContextText(candidate);
    // Needed because the setter does not save; steady speech keeps postponing the save until a
    // pause.
    scheduleSave(Field::Context);
}

void AddContextViewModel::endDictation(const QString &error)
{
    // The microphone is already off when the error is announced. stopMic leaves the error text
    // alone, so a message stays until the next start clears it.
    stopMic();
    setDictationError(error);
}

void AddContextViewModel::stopMic()
{
    const bool wasActive = m_isMicActive;
    // Raised before anything is torn down, so replies, chunks and events still on their way are
    // already out of date. This happens on idle calls too.
    ++m_start;
    m_dictationTimeout->stop();
    if (m_socket) {
        // This may be running inside one of the socket's own signals, through endDictation, so the
        // socket is released and deleted later instead of being destroyed while it emits.
        WebSocketClient *socket = m_socket.release();
        // Has to come before the disconnect below, or the closing would come back as a lost
        // service and show an error after an ordinary stop.
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->disconnect();
        socket->deleteLater();
    }
    // Ends the capture; chunks it had already posted are refused by sendChunk because their number
    // is old.
    m_recording.reset();
    m_pendingChunks.clear();
    setMicActive(false);
    // Uses the value read at the top, since the flag is cleared by now. The stop at the beginning
    // of a fresh start therefore logs nothing.
    if (wasActive)
        qCInfo(lcAddContext, "Dictation ended: %d chunks sent, %d transcripts, %d characters added", m_chunksSent,
               m_transcripts, m_charactersAdded);
}

} // namespace ph::addcontext

#include "moc_AddContextViewModel.cpp"
