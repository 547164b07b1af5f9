#pragma once

// The state behind the add-context panel of the live-coach widget: the
// prospect's website and free-text context for the next call, saved into the
// pre-call state one second after each field's last edit, and dictation of the
// context through the outside real-time transcription service.
//
// Construction: AddContextViewModel({clock, audioServer, defaults}). Every
// dependency is optional: the shared clock, the user's sound server
// (AudioServer::shared()) and no saved microphone choice stand in. The owner
// then points it at the pre-call state (setPreCallState, held weakly) and,
// once signed in, gives it the backend client (setNetworkClient); without a
// client dictation does nothing.
//
// The owner's duties: call load() each time the panel opens and close() when
// it closes (dictation ends, pending saves go out at once); call
// flushPendingSaves() before a call start reads the pre-call state, and
// reset() after the call started.
//
// Dictation: the session request (48 kHz mono 16-bit, English and Basque)
// goes through the backend; the microphone (the one another process records
// from, else the saved choice, else the default) is recorded in 120 ms chunks
// of 5,760 frames, converted on the sound server's thread and handed to the
// main thread, which sends them as binary frames on a WebSocketClient. Each
// "transcript" message's text is appended to the context. Dictation stops by
// itself 60 s after capture started, when the context would pass 1,000
// characters, or when the socket or the microphone ends. Every start is
// numbered: a reply, chunk or socket event of an earlier start is dropped, so
// a stop during the session request opens nothing.
//
// Main thread only; the sound server's callbacks only convert samples and
// post them. Nothing typed, dictated or transcribed is logged.

#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "livecall/PreCallState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ph {
class WebSocketClient;
}
namespace ph::platform {
class UserDefaults;
}
namespace ph::platform::audio {
class AudioServer;
class RecordStream;
} // namespace ph::platform::audio

namespace ph::addcontext {

// What the model is built on; every member is optional.
struct AddContextDependencies
{
    Clock *clock = nullptr; // Clock::shared() when none
    platform::audio::AudioServer *audioServer = nullptr; // AudioServer::shared() when none
    platform::UserDefaults *defaults = nullptr; // the saved microphone choice; none: no choice
};

class AddContextViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the window manager")
    Q_PROPERTY(QString companyWebsite READ companyWebsite WRITE setCompanyWebsite NOTIFY companyWebsiteChanged)
    Q_PROPERTY(QString contextText READ contextText WRITE setContextText NOTIFY contextTextChanged)
    Q_PROPERTY(bool isWebsiteSaved READ isWebsiteSaved NOTIFY isWebsiteSavedChanged)
    Q_PROPERTY(bool isContextSaved READ isContextSaved NOTIFY isContextSavedChanged)
    Q_PROPERTY(bool isMicActive READ isMicActive NOTIFY isMicActiveChanged)
    Q_PROPERTY(bool canDictate READ canDictate NOTIFY canDictateChanged)
    Q_PROPERTY(QString dictationError READ dictationError NOTIFY dictationErrorChanged)
    Q_PROPERTY(int maxContextLength READ maxContextLength CONSTANT)

public:
    enum class Field { Website, Context };
    Q_ENUM(Field)

    static constexpr std::chrono::milliseconds kSaveDelay {1000};
    static constexpr std::chrono::milliseconds kSavedBadgeTime {2000};
    static constexpr std::chrono::milliseconds kDictationLimit {60'000};
    static constexpr int kMaxContextLength = 1000;
    static constexpr int kChunkFrames = 5760; // 120 ms at 48 kHz
    // Chunks kept while the socket is still opening (about 5 s).
    static constexpr int kMaxPendingChunks = 42;

    using Dependencies = AddContextDependencies;

    explicit AddContextViewModel(Dependencies dependencies = {}, QObject *parent = nullptr);
    ~AddContextViewModel() override;

    void setPreCallState(livecall::PreCallState *state);
    livecall::PreCallState *preCallState() const { return m_preCallState; }
    void setNetworkClient(std::optional<NetworkClient> client);

    const QString &companyWebsite() const { return m_companyWebsite; }
    const QString &contextText() const { return m_contextText; }
    bool isWebsiteSaved() const { return m_isWebsiteSaved; }
    bool isContextSaved() const { return m_isContextSaved; }
    bool isMicActive() const { return m_isMicActive; }
    bool canDictate() const { return m_networkClient.has_value(); }
    const QString &dictationError() const { return m_dictationError; }
    static int maxContextLength() { return kMaxContextLength; }

    // The field's text as typed; an edit does not save by itself (the view
    // calls scheduleSave). A context past 1,000 characters keeps its first 1,000.
    void setCompanyWebsite(const QString &text);
    void setContextText(const QString &text);

    // Copies the pre-call state into the fields.
    Q_INVOKABLE void load();
    // Empties the fields and the pre-call state's website and context, ends
    // dictation and drops pending saves (the call has used them).
    Q_INVOKABLE void reset();
    // Saves `field` one second after its last edit; each field has its own wait.
    Q_INVOKABLE void scheduleSave(ph::addcontext::AddContextViewModel::Field field);
    // Saves every field whose save is pending, now.
    Q_INVOKABLE void flushPendingSaves();
    // The panel closed: dictation ends and pending saves go out at once.
    Q_INVOKABLE void close();
    Q_INVOKABLE void startMic();
    Q_INVOKABLE void stopMic();
    Q_INVOKABLE void toggleMic();

    bool hasPendingSave(Field field) const;

signals:
    void companyWebsiteChanged();
    void contextTextChanged();
    void isWebsiteSavedChanged();
    void isContextSavedChanged();
    void isMicActiveChanged();
    void canDictateChanged();
    void dictationErrorChanged();

private:
    struct Capture;

    void saveField(Field field);
    void clearSavedFlags();
    void setWebsiteSaved(bool saved);
    void setContextSaved(bool saved);
    void setMicActive(bool active);
    void setDictationError(const QString &text);

    void sessionOpened(quint64 start, const QUrl &url);
    bool openMicrophone(quint64 start);
    void sendChunk(quint64 start, const QByteArray &chunk);
    void socketStateChanged(quint64 start, int kind);
    void handleMicMessage(quint64 start, const QString &text);
    void appendTranscript(const QString &text);
    void endDictation(const QString &error);

    Clock &m_clock;
    platform::audio::AudioServer &m_audioServer;
    platform::UserDefaults *m_defaults;
    QPointer<livecall::PreCallState> m_preCallState;
    std::optional<NetworkClient> m_networkClient;

    QString m_companyWebsite;
    QString m_contextText;
    bool m_isWebsiteSaved = false;
    bool m_isContextSaved = false;
    bool m_isMicActive = false;
    QString m_dictationError;

    std::unique_ptr<Timer> m_websiteSave;
    std::unique_ptr<Timer> m_contextSave;
    std::unique_ptr<Timer> m_dictationTimeout;

    // The number of the current start; raised by every start and stop, so
    // what an earlier start left in flight is recognised and dropped.
    quint64 m_start = 0;
    std::unique_ptr<WebSocketClient> m_socket;
    std::unique_ptr<platform::audio::RecordStream> m_recording;
    QList<QByteArray> m_pendingChunks; // captured while the socket opens
    int m_chunksSent = 0;
    int m_transcripts = 0;
    int m_charactersAdded = 0;
};

} // namespace ph::addcontext
