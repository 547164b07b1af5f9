#pragma once

// The Ask tab's conversation: the active thread's turns, the question in the
// composer and its way to an answer (local refusals, context gathering, then
// a streamed answer over the chat socket or one REST request), the streamed
// answer's stop and retry, and what the screen shows around them (busy
// notice, rate-limit card, error line, follow-the-bottom). Main thread.
//
// Every turn is written into its thread's file as it is added. A reply that
// arrives after the user opened another thread goes to the thread it was
// asked in, never to the one on screen.

#include "chat/ChatIntent.h"
#include "chat/ChatSelectionInput.h"
#include "chat/ChatTurnListModel.h"
#include "dashboard/DashboardState.h"
#include "records/Chat.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ph {
class AuthManager;
class Clock;
class Timer;
} // namespace ph

namespace ph::chat {

class ChatHistoryStore;
class ChatStreamService;

// What the chat screen reaches outside itself. The application sets the
// session once; tests set their own store, clock and context.
struct ChatEnvironment
{
    AuthManager *session = nullptr;
    ChatHistoryStore *store = nullptr; // the shared store when null
    Clock *clock = nullptr; // the shared clock when null
    // The local context of one question; run away from the GUI thread.
    std::function<ChatSelectionInput()> selectionInput; // ChatSelectionInput::buildLocal when empty
    workmemory::WorkMemoryCoordinator *workMemory = nullptr; // the shared coordinator when null
    static ChatEnvironment &current();
};

// The composer's send/stop button and hint for a draft and the screen's state.
struct ComposerButton
{
    bool enabled = false;
    bool active = false; // the dark look
    QString icon; // "arrow.up" or "stop.fill"
    QString label; // "Ask" or "Stop"
    bool showHint = false; // "Enter to ask"
    friend bool operator==(const ComposerButton &, const ComposerButton &) = default;
};
ComposerButton composerButton(const QString &draft, bool isAsking, bool streamInFlight);

// Whether the transcript keeps to its newest content: its end marker is at
// most 32 pt below the visible bottom.
bool followsBottom(double markerTop, double visibleHeight);

// Whether a session token may open a stream: its "exp" claim lies more than
// 60 s after `now`.
bool tokenFitForStreaming(const std::optional<QString> &token, const QDateTime &now);

class ChatViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::dashboard::DashboardState *dashState READ dashState WRITE setDashState NOTIFY dashStateChanged)
    Q_PROPERTY(ph::chat::ChatTurnListModel *transcript READ transcript CONSTANT)
    Q_PROPERTY(bool isAsking READ isAsking NOTIFY stateChanged)
    Q_PROPERTY(bool isStreamInFlight READ isStreamInFlight NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString rateLimitedMessage READ rateLimitedMessage NOTIFY stateChanged)
    Q_PROPERTY(QString composerBlockedReason READ composerBlockedReason NOTIFY stateChanged)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY stateChanged)
    Q_PROPERTY(QString loadedThreadId READ loadedThreadId NOTIFY loadedThreadChanged)
    Q_PROPERTY(bool isFollowing READ isFollowing WRITE setFollowing NOTIFY followingChanged)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY composerChanged)
    Q_PROPERTY(bool sendActive READ sendActive NOTIFY composerChanged)
    Q_PROPERTY(QString sendIcon READ sendIcon NOTIFY composerChanged)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY composerChanged)
    Q_PROPERTY(bool showEnterHint READ showEnterHint NOTIFY composerChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY greetingChanged)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY greetingChanged)
    Q_PROPERTY(QStringList examples READ examples CONSTANT)
    // A conversation that could not be saved or deleted, said on the screen.
    Q_PROPERTY(QString storageProblem READ storageProblem NOTIFY storageProblemChanged)
    // Why a double tap of Alt does not summon Ask yet; empty once it does.
    Q_PROPERTY(QString summonHint READ summonHint NOTIFY summonHintChanged)
public:
    explicit ChatViewModel(QObject *parent = nullptr);
    ~ChatViewModel() override;

    dashboard::DashboardState *dashState() const { return m_dashState; }
    void setDashState(dashboard::DashboardState *state);
    ChatTurnListModel *transcript() const { return m_transcript; }

    bool isAsking() const { return m_isAsking; }
    bool isStreamInFlight() const { return m_streamingTurn && m_streamingTurn->isInFlight(); }
    QString errorText() const { return m_errorText.value_or(QString()); }
    QString rateLimitedMessage() const { return m_rateLimitedMessage.value_or(QString()); }
    QString composerBlockedReason() const { return m_blockedReason.value_or(QString()); }
    bool showsEmptyState() const;
    QString loadedThreadId() const;
    bool isFollowing() const { return m_isFollowing; }
    void setFollowing(bool following);
    bool sendEnabled() const { return button().enabled; }
    bool sendActive() const { return button().active; }
    QString sendIcon() const { return button().icon; }
    QString sendLabel() const { return button().label; }
    bool showEnterHint() const { return button().showHint; }
    QString greeting() const;
    QString dateLine() const;
    QStringList examples() const;
    QString storageProblem() const;
    QString summonHint() const;

    const QList<ChatTurn> &turns() const { return m_transcript->turns(); }
    const std::optional<ChatStreamingTurn> &streamingTurn() const { return m_streamingTurn; }
    std::optional<QString> lastScopedQuestion() const { return m_lastScopedQuestion; }
    ChatStreamService &streamService() { return *m_stream; }

    // Asks the composer's text.
    Q_INVOKABLE void ask();
    // The send/stop button: stops an answer that is arriving, else asks.
    Q_INVOKABLE void sendPressed();
    // An example chip: its text becomes the draft and is asked.
    Q_INVOKABLE void askExample(const QString &text);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void retry();
    // The transcript's end marker moved: follow while it is within 32 pt.
    Q_INVOKABLE void measureBottom(double markerTop, double visibleHeight);
    // Shows the store's active thread (nothing when it is already shown).
    Q_INVOKABLE void loadActiveThread();

signals:
    void dashStateChanged();
    void stateChanged();
    void loadedThreadChanged();
    void followingChanged();
    void composerChanged();
    void greetingChanged();
    void storageProblemChanged();
    void summonHintChanged();
    // The composer takes the keyboard focus.
    void focusComposer();
    // Scroll the transcript to its end: animated (a follow step) or at once.
    void scrollToEnd(bool animated);

private:
    struct Snapshot
    {
        QString question;
        ChatIntent intent = ChatIntent::None;
        QList<records::ChatContextBlock> context;
        QList<records::ChatTurnPayload> history;
    };

    ComposerButton button() const;
    QString draft() const;
    void setDraft(const QString &text);
    void continueAsk(const QString &question, ChatSelectionInput input, quint64 serial);
    void sendQuestion(const QString &question, ChatIntent intent, const ChatSelectionInput &input,
                      const ChatSelectionInput::WorkMemoryTimings &timings,
                      const std::optional<QString> &previousScoped, const QList<records::ChatTurnPayload> &turnHistory,
                      const QTimeZone &zone);
    void answerLocally(const QString &question, const QString &answer);
    void appendTurn(const ChatTurn &turn);
    void saveTurnToThread(const QUuid &threadId, const ChatTurn &turn);
    void setBlockedReason();
    void deliverByRest(const Snapshot &snapshot);
    void streamFromAsk(const Snapshot &snapshot, const QString &token);
    void commitStreamingTurn();
    void startStream(const QString &token, const Snapshot &snapshot);
    void handleFrame(const records::ChatStreamFrame &frame);
    void applyStreamText(const QString &text);
    void handleDropped();
    void finishStreamedAnswer(const QStringList &citations);
    void setStreamingTurn(std::optional<ChatStreamingTurn> turn);
    void syncTail();
    void followStep();
    std::optional<QString> streamableToken() const;
    void storeActiveDraft();
    void keepPartialAnswer();

    ChatEnvironment m_env;
    ChatHistoryStore &m_store;
    Clock &m_clock;
    std::unique_ptr<ChatStreamService> m_stream;
    QPointer<dashboard::DashboardState> m_dashState;
    ChatTurnListModel *m_transcript;

    std::optional<QUuid> m_loadedThreadId;
    bool m_isAsking = false;
    bool m_gathering = false; // the local context of a question is being read
    quint64 m_askSerial = 0;
    std::optional<QString> m_errorText;
    std::optional<QString> m_rateLimitedMessage;
    std::optional<QString> m_blockedReason;
    std::vector<std::unique_ptr<Timer>> m_blockedTimers;
    std::optional<ChatStreamingTurn> m_streamingTurn;
    std::optional<Snapshot> m_lastStreamRequest;
    std::optional<qint64> m_answerStarted; // clock milliseconds
    std::optional<QUuid> m_streamThreadId; // the thread the open stream answers
    std::optional<QString> m_lastScopedQuestion;
    bool m_isFollowing = true;
};

} // namespace ph::chat
