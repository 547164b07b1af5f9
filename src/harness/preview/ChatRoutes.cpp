/*
 * Opens a preview window for a named route, filled with an invented conversation or meeting.
 * ChatRoutes::show() picks one of three paths: the meeting detail over stores in a temporary
 * folder, the real chat screen with nothing in it, or a board whose turns board() assembles from
 * the fixture builders. The paths keep their objects in a single ChatRouteWindow, which is emptied
 * before the next route fills it. The two real screens read process-wide defaults as they are
 * made, so these are swapped before loading and put back straight after.
 */
#include "harness/preview/ChatRoutes.h"

#include "chat/ChatContext.h"
#include "chat/ChatViewModel.h"
#include "core/AuthManager.h"
#include "dashboard/AppShell.h"
#include "harness/HarnessSession.h"
#include "harness/preview/FixtureRouteHost.h"
#include "meetinglibrary/OrvoMeetingDetail.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"

#include <QDir>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace ph::harness {

// The threshold is info, so the debug message in show() stays silent unless logging rules turn it
// on.
Q_LOGGING_CATEGORY(lcChatRoutes, "com.Tarnwick.Mirel.harness.ChatRoutes", QtInfoMsg)

namespace ChatRouteFixtures {

namespace {

using chat::ChatSelectionInput;
using chat::ChatTurn;

// The name is what the reader sees, the key is what ties meetings and threads to their company. A
// fixture whose key is absent from selection.companies would belong to no selected company.
const QString kAccount = QStringLiteral("Brightmart");
const QString kAccountKey = QStringLiteral("brightmart.example");
const QString kClinic = QStringLiteral("Harborview Clinics");
const QString kClinicFull = QStringLiteral("Harborview Clinic Group");
const QString kClinicKey = QStringLiteral("harborview.example");

// The same three meeting ids in every run.
const QString kMeetingA = QStringLiteral("6F1C2A40-0000-4000-8000-00000000000A");
const QString kMeetingB = QStringLiteral("6F1C2A40-0000-4000-8000-00000000000B");
const QString kMeetingC = QStringLiteral("6F1C2A40-0000-4000-8000-00000000000C");

// Shared by several boards, so the same question can be seen with a finished answer, a partial one
// or none.
const QString kRenewalQuestion = QStringLiteral("What should I have ready before Brightmart's renewal call?");
const QString kRiskQuestion = QStringLiteral("What's the real risk on Harborview's renewal?");
const QString kOpenItemsQuestion = QStringLiteral("What's still open on Harborview's renewal?");

// A turn is a question when kind holds a plain QString and an answer when it holds a ChatAnswer,
// as in answerTurn(); no separate flag is set.
ChatTurn userTurn(const QString &question)
{
    ChatTurn turn;
    turn.kind = question;
    return turn;
}

ChatTurn answerTurn(const QString &text, const QStringList &citations = {}, bool decline = false)
{
    records::ChatAnswer answer;
    answer.text = text;
    answer.citations = citations;
    answer.isDecline = decline;
    ChatTurn turn;
    turn.kind = answer;
    return turn;
}

// Seconds since the epoch with the milliseconds as a fraction: 1500 ms give 1.5.
double seconds(const QDateTime &time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0;
}

// "<company>|<you or them>|<the text in lower case, single spaces>".
ChatSelectionInput::Thread openThread(const QString &owedBy, const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Runs of white space become one space and blanks at the ends disappear, so texts that differ
    // in spacing or case alone give the same id. The security doc promise becomes
    // "brightmart.example|you|i'll send over the security doc", while the text stored beside it
    // keeps its capitals.
    const QString words = text.toLower().split(space, Qt::SkipEmptyParts).join(u' ');
    return {kAccountKey + u'|' + owedBy + u'|' + words, kAccountKey, text};
}

ChatSelectionInput::Thread securityDocThread()
{
    return openThread(QStringLiteral("you"), QStringLiteral("I'll send over the security doc"));
}

ChatSelectionInput::Thread riskAssessmentThread()
{
    return openThread(QStringLiteral("them"), QStringLiteral("Can you get us the vendor risk assessment by Friday?"));
}

ChatSelectionInput::Meeting fixtureMeeting(const QString &id, const QString &title, const QDateTime &date,
                                           const QString &summary)
{
    ChatSelectionInput::Meeting meeting;
    meeting.id = id;
    meeting.companyKey = kAccountKey;
    meeting.title = title;
    meeting.date = seconds(date);
    meeting.summary = summary;
    return meeting;
}

// 172800 seconds are two days, and the answer in accountExchange() speaks of "the security review
// two days ago", so the offset and that sentence go together. The summary is a parameter because
// reviewExchange() and accountExchange() word it differently.
ChatSelectionInput::Meeting meetingA(const QDateTime &now, const QString &summary)
{
    return fixtureMeeting(kMeetingA, QStringLiteral("Security review with Brightmart's infrastructure team"),
                          now.addSecs(-172800), summary);
}

// 777600 seconds are nine days before now, which puts the kickoff between meeting A (two days) and
// meeting C (1382400 seconds, 16 days).
ChatSelectionInput::Meeting meetingB(const QDateTime &now)
{
    return fixtureMeeting(kMeetingB, QStringLiteral("Kickoff call with Brightmart's procurement team"),
                          now.addSecs(-777600),
                          QStringLiteral("Procurement flagged per-seat pricing as the open question."));
}

ChatSelectionInput::Meeting meetingC(const QDateTime &now)
{
    return fixtureMeeting(
        kMeetingC, QStringLiteral("Technical deep dive with Brightmart's platform and security teams"),
        now.addSecs(-1382400), QStringLiteral("Platform team confirmed SSO and audit-log requirements."));
}

ChatSelectionInput accountSelection()
{
    ChatSelectionInput selection;
    selection.companies = {{kAccountKey, kAccount}};
    return selection;
}

// One answer with several forms of markup to render: bold, a code span, a link, separate
// paragraphs and a list.
QString markdownAnswer()
{
    return QStringLiteral(
        "**Have the signed renewal terms ready** before you dial in. Brightmart will ask how we compare with "
        "`Northwind Sync`, so keep the integration notes open.\n\n"
        "Send the [signed agreement template](https://example.invalid/templates/signed-agreement) ahead of the "
        "call so legal can start early.\n\n"
        "- Confirm the seat count they expect next year\n"
        "- Bring the uptime figures from the last quarter\n"
        "- Name who signs on their side before you hang up");
}

QString coachingAnswer()
{
    return QStringLiteral(
        "The real risk is not price, it is silence. Harborview's clinic leads have not heard from you since the "
        "pilot ended, and the person who signs, their operations director, has never been on a call with you. "
        "Budget was raised once and answered; what was never answered is who owns the rollout across the twelve "
        "locations once the pilot team goes back to their day jobs. If you walk into the renewal with a price "
        "and no rollout owner, they will stall and the incumbent will renew by default. Ask this week for twenty "
        "minutes with the operations director, bring a one-page rollout plan that names a clinic lead per site, "
        "and let the price follow the plan.");
}

// Opens like coachingAnswer() but is split into three paragraphs where that one is a single
// unbroken block, and it ends with one more piece of advice.
QString coachingLongAnswer()
{
    return QStringLiteral(
        "The real risk is not price, it is silence. Harborview's clinic leads have not heard from you since the "
        "pilot ended, and the person who signs, their operations director, has never been on a call with you.\n\n"
        "Budget was raised once and answered; what was never answered is who owns the rollout across the twelve "
        "locations once the pilot team goes back to their day jobs. If you walk into the renewal with a price "
        "and no rollout owner, they will stall and the incumbent will renew by default.\n\n"
        "Ask this week for twenty minutes with the operations director, bring a one-page rollout plan that names "
        "a clinic lead per site, and let the price follow the plan. If the director will not meet before the "
        "renewal date, treat that as the answer and plan for a short extension instead.");
}

QString declineAnswer()
{
    return QStringLiteral("I can tell you about each company separately. Comparing them side by side is not "
                          "something I can do yet.");
}

// The answer cut right after the first occurrence of `marker`.
QString cutAfter(const QString &answer, const QString &marker)
{
    // The marker itself is kept. When it is not found the whole answer comes back, so a reworded
    // answer would silently turn a streaming board into one with complete text; the markers in
    // board() have to follow the wording of codeFenceAnswer().
    const qsizetype at = answer.indexOf(marker);
    return at < 0 ? answer : answer.left(at + marker.size());
}

// Text and message serve different phases: the streaming boards fill the text so far and leave the
// message empty, the status board does the reverse.
chat::ChatStreamingTurn streamingTurn(chat::ChatStreamingTurn::Phase phase, const QString &text,
                                      const QString &message = {})
{
    chat::ChatStreamingTurn turn;
    turn.phase = phase;
    turn.accumulatedText = text;
    turn.message = message;
    return turn;
}

} // namespace

// Runs the question and the selection through the builder that picks context blocks, then cites
// each block it returned. The answer text is canned, but its citations depend on the selection,
// the intent, the budget and the time, so they can change when the builder does.
QList<ChatTurn> exchange(const QString &answer, const QString &question, chat::ChatIntent intent,
                         const ChatSelectionInput &selection, const QDateTime &now)
{
    const QList<records::ChatContextBlock> blocks = chat::ContextBlocks::build(
        question, intent, selection, chat::ContextBlocks::kBudget, now, QTimeZone::systemTimeZone());
    QStringList keys;
    for (const records::ChatContextBlock &block : blocks)
        keys.append(block.citationKey());
    return {userTurn(question), answerTurn(answer, chat::ContextBlocks::resolveCitations(keys, blocks))};
}

QList<ChatTurn> openThreadExchange(const QDateTime &now)
{
    ChatSelectionInput selection = accountSelection();
    selection.threads = {securityDocThread()};
    return exchange(QStringLiteral("Honestly, you are the one holding this up. On the last call you promised "
                                   "Brightmart the security doc and it has not gone out. Send it today with a "
                                   "short note on what changed since the pilot, then ask for the review date "
                                   "so the deal has a next step."),
                    QStringLiteral("What's open with Brightmart?"), chat::ChatIntent::DealRecall, selection, now);
}

QList<ChatTurn> calendarExchange(const QDateTime &now)
{
    ChatSelectionInput selection;
    selection.companies = {{kClinicKey, kClinic}};
    // 518400 seconds are six days, so the event lies ahead of the moment the board is opened,
    // whatever the date.
    selection.calendarEvents = {{QStringLiteral("8D3B6E2C-4F1A-4C7B-9E55-0A6F3C2D1B90:20250901T150000Z"),
                                 QStringLiteral("Renewal QBR - ") + kClinicFull,
                                 seconds(now.addSecs(518400)),
                                 {QStringLiteral("Priya Raghunath"), QStringLiteral("Dana Okafor")}}};
    return exchange(QStringLiteral("Next week you have the renewal QBR with Harborview Clinic Group, and their "
                                   "CEO is joining this time. Lead with the rollout results across the clinics, "
                                   "then bring the renewal terms; keep pricing for the last ten minutes."),
                    QStringLiteral("What's on the calendar with Harborview this week?"), chat::ChatIntent::Calendar,
                    selection, now);
}

QList<ChatTurn> reviewExchange(const QDateTime &now)
{
    ChatSelectionInput selection = accountSelection();
    selection.meetings = {meetingA(now,
                                   QStringLiteral("Their IT lead confirmed the signed BAA blocks everything else.\n"
                                                  "The CFO owns the budget for the renewal."))};
    return exchange(QStringLiteral("The security review came down to one thing: the signed BAA. Their IT lead "
                                   "said plainly that nothing moves until it is in hand, and that the SOC 2 report "
                                   "can follow. The budget sits with their CFO, who has not been on a call yet, so "
                                   "the BAA is your way to get that meeting."),
                    QStringLiteral("What came out of Brightmart's security review?"), chat::ChatIntent::DealRecall,
                    selection, now);
}

QList<ChatTurn> accountExchange(const QDateTime &now)
{
    ChatSelectionInput selection = accountSelection();
    // The answer mentions all that is selected: the kickoff, the deep dive and the security
    // review, plus two open threads. Remove a meeting or a thread here and the text speaks of
    // something the selection no longer holds.
    selection.meetings = {meetingA(now, QStringLiteral("The signed BAA is the gate; the CFO owns the budget.")),
                          meetingB(now), meetingC(now)};
    selection.threads = {securityDocThread(), riskAssessmentThread()};
    return exchange(
        QStringLiteral("Brightmart is close, and what stands between you and a signature is paperwork you own. The "
                       "kickoff with procurement left per-seat pricing open, the deep dive settled SSO and audit "
                       "logs, and the security review two days ago made the signed BAA the gate.\n\n"
                       "Two threads are still open: you promised the security doc, and they asked for the vendor "
                       "risk assessment by Friday. Both are yours to close this week. Send the security doc and "
                       "the BAA together today, put the risk assessment on the calendar for Thursday, and ask "
                       "their IT lead to bring the CFO to the next call so pricing is settled with the person who "
                       "signs."),
        QStringLiteral("Where do things stand with Brightmart?"), chat::ChatIntent::DealRecall, selection, now);
}

// Seven turns: three answered questions, the third answer with the decline flag set, and a final
// question left without an answer. These answers have no citations, unlike those made by
// exchange().
QList<ChatTurn> richTurns()
{
    return {userTurn(kRenewalQuestion),
            answerTurn(markdownAnswer()),
            userTurn(kRiskQuestion),
            answerTurn(coachingAnswer()),
            userTurn(QStringLiteral("How does Brightmart stack up vs Northwind?")),
            answerTurn(declineAnswer(), {}, true),
            userTurn(QStringLiteral("What did they say last time?"))};
}

// Bold text, a code block and a closing line in one answer. Two streaming boards cut it, one
// inside the bold and one inside the block, and the settled board shows it whole, so a change of
// wording affects all three.
QString codeFenceAnswer()
{
    return QStringLiteral("Lead with the **compliance angle** first, it is what stalled this deal last time.\n\n"
                          "```python\n"
                          "def opener():\n"
                          "    return \"send the signed BAA first\"\n"
                          "```\n\n"
                          "Confirm the signed BAA is attached before the call starts.");
}

QList<ChatTurn> codeFenceTurns()
{
    return {userTurn(kRenewalQuestion), answerTurn(codeFenceAnswer())};
}

const ChatSelectionInput &emptySelection()
{
    static const ChatSelectionInput selection;
    return selection;
}

// Unlike the chat exchanges, whose dates move with the current time, this meeting has a fixed id
// and start, so two runs show the same one. Its parts agree on a length of 2640 seconds (44
// minutes): the three topics run 0 to 640, 640 to 1500 and 1500 to 2640 without a gap.
recorder::OrvoMeeting meeting()
{
    using recorder::OrvoSummary;
    using recorder::TranscriptLine;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1755850000, QTimeZone::utc());
    const struct
    {
        // Seconds after the start of the meeting; the first line, at 4, is stamped start + 4 s.
        qint64 at;
        TranscriptLine::Speaker speaker;
        const char *text;
    } lines[] = {
        {4, TranscriptLine::Speaker::Them,
         "Before we get to numbers, I need to be straight with you about the security review."},
        {12, TranscriptLine::Speaker::Me, "That is fair. Walk me through what it actually involves."},
        {19, TranscriptLine::Speaker::Them,
         "It is a questionnaire, a SOC 2 report and a signed BAA. The BAA is the one that stalls people."},
        {31, TranscriptLine::Speaker::Me, "I can have the signed BAA to you today, and the SOC 2 alongside it."},
        {38, TranscriptLine::Speaker::Them, "That would genuinely move this. The other thing is the November renewal."},
    };
    QList<TranscriptLine> transcript;
    for (const auto &line : lines)
        transcript.append(TranscriptLine::make(line.speaker, QString::fromUtf8(line.text), start.addSecs(line.at)));

    OrvoSummary summary;
    summary.source = QStringLiteral("orvo");
    summary.headline = QStringLiteral("Brightmart wants the compliance story before it will talk price.");
    summary.bullets = {
        QStringLiteral("Their security review is the real gate, not budget. Procurement has already approved the "
                       "range."),
        QStringLiteral("The IT lead has confirmed the pain three times, but the CEO signs and has never been on a "
                       "call."),
        QStringLiteral("They are comparing us against an incumbent renewal that lands in November."),
    };
    // The items differ in what they leave out: one has an owner and a due date, two have an owner
    // alone and the last has neither.
    summary.actionItems = {
        OrvoSummary::ActionItem::make(QStringLiteral("Send the signed BAA and the SOC 2 report"), QStringLiteral("You"),
                                      QStringLiteral("today")),
        OrvoSummary::ActionItem::make(QStringLiteral("Introduce the CEO to our VP of Security"), QStringLiteral("You"),
                                      std::nullopt),
        OrvoSummary::ActionItem::make(QStringLiteral("Confirm whether the November renewal auto-renews"),
                                      QStringLiteral("Marcus"), std::nullopt),
        OrvoSummary::ActionItem::make(QStringLiteral("Circulate the uptime SLA sheet internally"), std::nullopt,
                                      std::nullopt),
    };
    summary.openLoops = QStringList {
        QStringLiteral("Nobody said what happens if the security review slips past the renewal date."),
        QStringLiteral("The seat count moved from 40 to 60 mid-call and was never confirmed."),
    };
    summary.topics = QList<OrvoSummary::Topic> {
        {QStringLiteral("Security review and the BAA"), 0, 640},
        {QStringLiteral("Seat count and pricing band"), 640, 1500},
        {QStringLiteral("The November incumbent renewal"), 1500, 2640},
    };
    // Two people on their side and one on ours. "You" has no role and no note, which exercises the
    // absent values.
    summary.people = QList<OrvoSummary::Person> {
        {QStringLiteral("Marcus Webb"), QStringLiteral("IT lead"), OrvoSummary::Person::Side::Theirs,
         QStringLiteral("Owns the security review; has confirmed the pain three times.")},
        {QStringLiteral("Elena Park"), QStringLiteral("CEO"), OrvoSummary::Person::Side::Theirs,
         QStringLiteral("Signs the contract. Has never been on a call.")},
        {QStringLiteral("You"), std::nullopt, OrvoSummary::Person::Side::Ours, std::nullopt},
    };
    // The end time and the duration are separate arguments and nothing here derives one from the
    // other, so both have to say 2640 seconds.
    const recorder::OrvoMeeting made
        = recorder::OrvoMeeting::make(QUuid::fromString(QStringLiteral("0DEC1DED-0000-4000-8000-000000000001")), start,
                                      start.addSecs(2640), 2640, QStringLiteral("Zoom"), transcript, summary);
    // Through the meeting file's own form and back, as a stored meeting reads.
    return recorder::OrvoMeeting::fromJson(made.toJson());
}

// Serves as the list of board routes: a name it does not know gives nullopt, which show() takes as
// "not a board". Fields that a branch leaves alone keep their defaults, so a settled board sets
// neither a streaming tail nor the asking state.
std::optional<ChatBoardState> board(const QString &route, const QDateTime &now)
{
    using Phase = chat::ChatStreamingTurn::Phase;
    ChatBoardState state;
    if (route == QLatin1String("chat-thinking")) {
        state.turns = openThreadExchange(now);
        // The pending question is added after a finished exchange, and isAsking supplies the
        // waiting state that follows it.
        state.turns.append(userTurn(kOpenItemsQuestion));
        state.isAsking = true;
    } else if (route == QLatin1String("chat")) {
        state.turns = openThreadExchange(now) + calendarExchange(now) + reviewExchange(now) + accountExchange(now);
    } else if (route == QLatin1String("chat-content")) {
        state.turns = richTurns();
    } else if (route == QLatin1String("chat-reading") || route == QLatin1String("chat-reading-narrow")) {
        // Both names give the same turns. The route also goes to makeWindow(), so any difference
        // between the two windows has to come from there.
        state.turns = {userTurn(kRiskQuestion), answerTurn(coachingLongAnswer())};
    } else if (route == QLatin1String("chat-streaming-fence")) {
        state.turns = {userTurn(kRenewalQuestion)};
        // Ends inside the code block, before the closing fence, so the renderer gets a fence that
        // is still open.
        state.streaming
            = streamingTurn(Phase::Streaming, cutAfter(codeFenceAnswer(), QStringLiteral("return \"send the si")));
    } else if (route == QLatin1String("chat-settled-fence")) {
        state.turns = codeFenceTurns();
    } else if (route == QLatin1String("chat-streaming-openbold")) {
        state.turns = {userTurn(kRenewalQuestion)};
        // Ends between the two "**" marks, so the bold is opened and not closed.
        state.streaming = streamingTurn(Phase::Streaming,
                                        cutAfter(codeFenceAnswer(), QStringLiteral("Lead with the **compliance ang")));
    } else if (route == QLatin1String("chat-streaming-status")) {
        state.turns = {userTurn(kOpenItemsQuestion)};
        // No text has arrived in this phase; the message stands in its place.
        state.streaming
            = streamingTurn(Phase::Status, QString(), QStringLiteral("Reading 4 calls with ") + kClinicFull);
    } else {
        return std::nullopt;
    }
    return state;
}

} // namespace ChatRouteFixtures

namespace {

// What a chat route's window holds, for the life of the process.
struct ChatRouteWindow
{
    std::unique_ptr<AuthManager> session;
    std::unique_ptr<dashboard::AppShell> shell;
    std::unique_ptr<chat::ChatTurnListModel> transcript;
    // The meeting detail's own stores, in a private folder: the fixture
    // meeting, a renamed speaker, a correction or a verdict never reach the
    // user's stores.
    std::unique_ptr<QTemporaryDir> storeFolder;
    std::unique_ptr<recorder::OrvoHistoryStore> history;
    std::unique_ptr<recorder::OrvoDecisionStore> decisions;
    std::unique_ptr<recorder::OrvoDictionaryStore> dictionary;
    std::unique_ptr<recorder::OrvoThreadStore> threads;
    std::unique_ptr<QQuickView> view;

    // The view goes before what it shows, each object before what it uses.
    void clear()
    {
        // A member added to the struct needs its place in this sequence too, or it would survive
        // into the next route. The folder goes after the stores that were given paths in it,
        // because QTemporaryDir deletes its directory when destroyed.
        view.reset();
        threads.reset();
        dictionary.reset();
        decisions.reset();
        history.reset();
        storeFolder.reset();
        transcript.reset();
        shell.reset();
        session.reset();
    }
};

// A new route's window, the earlier one gone.
ChatRouteWindow &chatWindow()
{
    // Never destroyed: its objects must not outlive the application object.
    static auto *window = new ChatRouteWindow;
    // Frees the former route's objects before any new one is built, so callers start from empty
    // pointers.
    window->clear();
    return *window;
}

void showBoard(const QString &route, const ChatBoardState &state)
{
    ChatRouteWindow &window = chatWindow();
    window.transcript = std::make_unique<chat::ChatTurnListModel>();
    window.transcript->setTurns(state.turns);
    window.transcript->setTail(state.streaming, state.isAsking);
    window.view = FixtureRouteHost::makeWindow(route);
    // Initial properties are applied while the root object is being created and therefore have to
    // be set before setSource(). The property holds a bare pointer; window.transcript keeps the
    // model alive.
    window.view->setInitialProperties({{QStringLiteral("transcript"), QVariant::fromValue(window.transcript.get())}});
    window.view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Harness/ChatPreviewBoard.qml")));
    FixtureRouteHost::present(*window.view);
}

// The real chat screen, signed out (a harness session, not restored) and
// with nothing in its local context.
void showEmptyChat(const QString &route)
{
    ChatRouteWindow &window = chatWindow();
    // reset() takes over the pointer that makeHarnessSession() returns. The session has to exist
    // before the shell, which is given a pointer to it.
    window.session.reset(makeHarnessSession(nullptr));
    window.shell = std::make_unique<dashboard::AppShell>(false, window.session.get(), shell::MonitoringHooks {},
                                                         dashboard::AppShellStart {});
    window.view = FixtureRouteHost::makeWindow(route);
    // The screen takes its environment when it is made; the application's
    // own chat keeps its session and context.
    chat::ChatEnvironment &environment = chat::ChatEnvironment::current();
    // A copy and not a reference: the next lines overwrite the shared environment, and the old
    // values are needed to restore it.
    const chat::ChatEnvironment kept = environment;
    environment.session = window.session.get();
    environment.selectionInput = [] {
        return ChatRouteFixtures::emptySelection();
    };
    window.view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(window.shell.get())}});
    // A qrc source is loaded and the screen created within this call, which is why the environment
    // can be put back on the next line.
    window.view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Chat/ChatView.qml")));
    // Besides giving the application its chat back, this takes the pointer to window.session out
    // of the shared environment before a later route destroys that session.
    environment = kept;
    FixtureRouteHost::present(*window.view);
}

// The order matters: stores first, then the defaults that point at them, then the view that picks
// the defaults up, and last the meeting, once there is a screen to show it.
void showMeetingDetail(const QString &route)
{
    ChatRouteWindow &window = chatWindow();
    // QTemporaryDir replaces the X's with characters that make the name unique, so two runs do not
    // share a folder.
    window.storeFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ph-orvo-detail-XXXXXX"));
    const QDir folder(window.storeFolder->path());
    window.history = std::make_unique<recorder::OrvoHistoryStore>(folder.filePath(QStringLiteral("Meetings")));
    window.decisions = std::make_unique<recorder::OrvoDecisionStore>(folder.filePath(QStringLiteral("Decisions")));
    window.dictionary = std::make_unique<recorder::OrvoDictionaryStore>(folder.path());
    window.threads = std::make_unique<recorder::OrvoThreadStore>(folder.filePath(QStringLiteral("Memory")));
    meetinglibrary::OrvoMeetingDetail::Services services;
    services.history = window.history.get();
    services.decisions = window.decisions.get();
    services.dictionary = window.dictionary.get();
    services.threads = window.threads.get();
    // The screen takes its services when it is made.
    const meetinglibrary::OrvoMeetingDetail::Services kept = meetinglibrary::OrvoMeetingDetail::defaultServices();
    meetinglibrary::OrvoMeetingDetail::setDefaultServices(services);
    window.view = FixtureRouteHost::makeWindow(route);
    window.view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/MeetingLibrary/OrvoMeetingDetailView.qml")));
    // Once the screen has taken its services the former defaults return; otherwise a detail opened
    // later would get pointers to stores that clear() deletes.
    meetinglibrary::OrvoMeetingDetail::setDefaultServices(kept);
    // rootObject() is null when the QML could not be loaded. The meeting is skipped then, and
    // equally when the root has no "detail" of the right type, but the window is still presented.
    if (QQuickItem *root = window.view->rootObject()) {
        if (auto *detail = root->property("detail").value<meetinglibrary::OrvoMeetingDetail *>())
            detail->show(ChatRouteFixtures::meeting());
    }
    FixtureRouteHost::present(*window.view);
}

} // namespace

// True means that the name was recognised and its window built. For an unknown name chatWindow()
// is not called, so the window of an earlier route stays as it is.
bool ChatRoutes::show(const QString &route)
{
    if (route == QLatin1String("orvo-detail")) {
        showMeetingDetail(route);
        return true;
    }
    if (route == QLatin1String("chat-empty")) {
        showEmptyChat(route);
        return true;
    }
    // The clock is read once for the whole board, so the ages of its meetings and events are
    // measured from a single moment.
    if (const std::optional<ChatBoardState> state = ChatRouteFixtures::board(route, QDateTime::currentDateTimeUtc())) {
        showBoard(route, *state);
        return true;
    }
    qCDebug(lcChatRoutes, "\"%s\" is not a chat route", qPrintable(route));
    return false;
}

} // namespace ph::harness
