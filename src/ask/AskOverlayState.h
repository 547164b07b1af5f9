#pragma once

// The Ask overlay's view as a state machine: one question field, one answer.
// It notes the application it was summoned over, optionally reads that
// application's window, builds the local context, and asks over the chat
// socket (a fresh token) or REST; streamed text, stop, retry, failures and
// what a hide undoes. AskOverlay.qml draws it. Main thread only.
//
// What is shown follows from four values, in this order of precedence:
// a failure sentence, the streaming turn, the answer, "Thinking…".

#include "ask/AskFrontApp.h"
#include "ask/AskOverlaySession.h"
#include "ask/AskWindowContext.h"
#include "chat/ChatSelectionInput.h"
#include "chat/ChatService.h"
#include "design/TextRowsModel.h"
#include "records/Chat.h"

#include <QElapsedTimer>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace ph {
class AuthManager;
class Clock;
namespace chat {
class ChatStreamService;
}
} // namespace ph

namespace ph::ask {

// What work memory offers a question.
class AskOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the overlay's controller or the preview board")
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY promptChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(bool asking READ asking NOTIFY changed)
    Q_PROPERTY(bool hasAnswerArea READ hasAnswerArea NOTIFY changed)
    Q_PROPERTY(QString failure READ failureText NOTIFY changed)
    Q_PROPERTY(QString answerText READ answerText NOTIFY changed)
    Q_PROPERTY(bool answerStopped READ answerStopped NOTIFY changed)
    Q_PROPERTY(ph::design::TextRowsModel *citations READ citations CONSTANT)
    Q_PROPERTY(TurnPhase turnPhase READ turnPhase NOTIFY changed)
    Q_PROPERTY(QString turnStatus READ turnStatus NOTIFY changed)
    Q_PROPERTY(QString turnText READ turnText NOTIFY turnTextChanged)
    Q_PROPERTY(bool hasFrontApp READ hasFrontApp NOTIFY frontAppChanged)
    Q_PROPERTY(QString frontAppName READ frontAppName NOTIFY frontAppChanged)
    Q_PROPERTY(QString frontAppIcon READ frontAppIcon NOTIFY frontAppChanged)
    Q_PROPERTY(bool readsFrontApp READ readsFrontApp NOTIFY readsFrontAppChanged)
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
    Q_PROPERTY(ph::ask::AskOverlaySession *session READ session CONSTANT)
public:
    // Idle: the row alone; Preparing: "Thinking…"; Streaming: the turn with
    // the stop button; StreamEnded: a failed or stopped turn; Answered; Failed.
    enum class Phase { Idle, Preparing, Streaming, StreamEnded, Answered, Failed };
    Q_ENUM(Phase)
    enum class TurnPhase { TurnNone, TurnStatus, TurnStreaming, TurnFailed, TurnStopped };
    Q_ENUM(TurnPhase)

    static constexpr int kContextBudget = 3000;
    static constexpr qint64 kTokenMargin = 60; // seconds a streamed question's token must still hold

    using WindowDone = std::function<void(const std::optional<AskWindowContext> &context)>;

    struct Dependencies
    {
        std::optional<chat::ChatService> service; // REST; a question fails without it
        AuthManager *auth = nullptr; // the token of a streamed question
        chat::ChatStreamService *stream = nullptr; // one of its own when none
        // Reads the front window (none: nothing to send).
        std::function<void(const AskFrontApp &app, WindowDone done)> currentWindow;
        // The application in front at a summon, and the process in front now.
        std::function<std::optional<AskFrontApp>()> frontApp;
        std::function<std::optional<qint32>()> frontmostPid;
        // The stored meetings, commitments, calendar and people; none: read
        // from the stores away from the window's thread.
        std::function<chat::ChatSelectionInput()> localInput;
        // Work memory's captures, digest and habit notes for a question;
        // none: work memory offers nothing.
        workmemory::WorkMemoryCoordinator *workMemory = nullptr;
        std::function<bool()> useStreaming; // AppConfig::useChatStreaming when none
        Clock *clock = nullptr;
    };

    explicit AskOverlayState(Dependencies dependencies, AskOverlaySession *session, QObject *parent = nullptr);
    ~AskOverlayState() override;

    QString question() const { return m_question; }
    void setQuestion(const QString &question);
    QString prompt() const;
    Phase phase() const;
    bool asking() const { return m_asking; }
    bool hasAnswerArea() const;
    QString failureText() const { return m_failure.value_or(QString()); }
    const std::optional<records::ChatAnswer> &answer() const { return m_answer; }
    QString answerText() const { return m_answer ? m_answer->text : QString(); }
    bool answerStopped() const { return m_answer && m_answer->isStopped; }
    design::TextRowsModel *citations() const { return m_citations.get(); }
    TurnPhase turnPhase() const;
    QString turnStatus() const;
    QString turnText() const { return m_turn ? m_turn->text : QString(); }
    bool hasFrontApp() const { return m_frontApp.has_value(); }
    QString frontAppName() const { return m_frontApp ? m_frontApp->name : QString(); }
    // The icon as an image source; empty without one.
    QString frontAppIcon() const { return m_frontApp ? appIconSource(m_frontApp->iconName) : QString(); }
    const std::optional<AskFrontApp> &frontApp() const { return m_frontApp; }
    bool readsFrontApp() const { return m_readsFrontApp; }
    bool reading() const { return m_reading; }
    AskOverlaySession *session() const { return m_session; }
    // The blocks sent with the last question.
    const QList<records::ChatContextBlock> &sentContext() const { return m_sentContext; }
    chat::ChatStreamService &streamService() { return *m_stream; }

    // Each showing: the field takes the focus (the view asks), the front
    // application is taken anew, and the hide action is installed.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleReadsFrontApp();
    // Escape in the panel.
    Q_INVOKABLE void cancel() { emit cancelRequested(); }
    // What a hide undoes: a running stream is stopped and its text dropped.
    void endStream();
    bool frontAppIsStillFrontmost() const;

    // Whether a streamed question may go with this token at `now`: it decodes
    // and its "exp" lies more than kTokenMargin seconds ahead.
    static bool tokenAllowsStreaming(const std::optional<QString> &token, const QDateTime &now);

    // Fixed states for the preview board.
    void showFixture(const std::optional<AskFrontApp> &app, bool readsFrontApp, const QString &question,
                     const std::optional<records::ChatAnswer> &answer);

signals:
    void questionChanged();
    void promptChanged();
    void changed();
    void turnTextChanged();
    void frontAppChanged();
    void readsFrontAppChanged();
    void readingChanged();
    void focusRequested();
    void cancelRequested();

private:
    struct Turn
    {
        TurnPhase phase = TurnPhase::TurnStatus;
        QString status; // the status or failure line
        QString text;
    };

    void runAsk(const QString &question);
    void prepare(const QString &question, const std::optional<AskWindowContext> &window);
    void gather(const QString &question, const std::optional<AskWindowContext> &window, chat::ChatSelectionInput local);
    void send(const QString &question, chat::ChatIntent intent, const QList<records::ChatContextBlock> &blocks);
    void startStream(const QString &question, chat::ChatIntent intent, const QList<records::ChatContextBlock> &blocks,
                     const QString &token);
    void askRest(const QString &question, chat::ChatIntent intent, const QList<records::ChatContextBlock> &blocks);
    void handleFrame(const records::ChatStreamFrame &frame);
    void applyText(const QString &text);
    void finishStream(const QStringList &citations);
    void handleDrop();
    void setAnswer(std::optional<records::ChatAnswer> answer);
    void setAsking(bool asking);
    void setReading(bool reading);
    void setFrontApp(const std::optional<AskFrontApp> &app);
    void settle(); // not asking, not busy

    Dependencies m_deps;
    AskOverlaySession *m_session;
    Clock &m_clock;
    std::unique_ptr<chat::ChatStreamService> m_ownStream;
    chat::ChatStreamService *m_stream;
    std::unique_ptr<design::TextRowsModel> m_citations;
    QString m_question;
    std::optional<records::ChatAnswer> m_answer;
    bool m_asking = false;
    std::optional<QString> m_failure;
    std::optional<Turn> m_turn;
    QList<records::ChatContextBlock> m_sentContext;
    std::optional<AskFrontApp> m_frontApp;
    bool m_readsFrontApp = true;
    bool m_reading = false;
    QElapsedTimer m_started;
};

} // namespace ph::ask
