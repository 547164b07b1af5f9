// A stopped recording to a stored meeting whose summary the local model
// server wrote, over the fake server; the server dying mid-summary, which
// stores the meeting with the extractive summary, marked; and the marked
// meeting's summary rewritten by the model once a server answers again.

#include "devserver/FakeModelServer.h"
#include "intelligence/ExtractiveSummarizer.h"
#include "intelligence/LocalModelServer.h"
#include "intelligence/Resummarize.h"
#include "intelligence/ResummarizeMarks.h"
#include "intelligence/SummaryPrompts.h"
#include "ProcessingRig.h"
#include "recorder/OrvoRecording.h"
#include "support/LogRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace ph;
using namespace ph::recorder;
using devserver::FakeModelServer;
using Step = FakeModelServer::Step;
using ph::recorderui::PostRecordingOutcome;
using Speaker = TranscriptLine::Speaker;
using Json = nlohmann::json;

namespace {

// Upper limit in milliseconds for each wait below. A wait returns as soon as its condition holds,
// so only a failing run takes the full thirty seconds.
constexpr int kWait = 30'000;
// Fixed and in UTC, so times do not depend on the machine: a 600 second meeting that ends here
// began at 10:20.
const QDateTime kNow(QDate(2025, 1, 6), QTime(10, 30), QTimeZone::utc());

// The first test looks up the third line by its index in the prompt sent to the server, so a
// change of order here needs a change there.
const QList<std::pair<Speaker, QString>> kCall {
    {Speaker::Them, QStringLiteral("Our team compared Zenith and your offer on price for the whole rollout.")},
    {Speaker::Me, QStringLiteral("I'll send the revised contract with the fifty seat pricing by Friday.")},
    {Speaker::Them, QStringLiteral("We run Trackly for every support ticket today, and renewal is in May.")}};

// Goes through the summary type's own toJson(), so the fake's answer has the shape the type
// writes. The headline is repeated as a literal in the first test; change both together.
Json modelSummary()
{
    return intelligence::GeneratedOrvoSummary {
        QStringLiteral("Fifty-seat rollout priced against Zenith"),
        {QStringLiteral("Pricing: fifty seats compared with Zenith"), QStringLiteral("Trackly: renewal in May")},
        {intelligence::GeneratedAction {QStringLiteral("Send the revised contract"), QStringLiteral("You"),
                                        QStringLiteral("Friday")}},
        {},
        QStringLiteral("Rollout Pricing"),
        {}}
        .toJson();
}

// Chooses the answer by the schema the request names: "GeneratedSystems" gets a list holding only
// Trackly, and every other request gets the whole modelSummary(), however many such requests a run
// makes.
FakeModelServer::Responder byKind()
{
    return [](const FakeModelServer::Chat &chat) {
        if (chat.schemaName == QStringLiteral("GeneratedSystems"))
            return Step::answer(Json {{"systems", Json::array({"Trackly"})}});
        return Step::answer(modelSummary());
    };
}

// The processing rig with a marks file of its own. marksDir has to stay declared before marks,
// because members are built in declaration order and marks takes its path from it.
struct Pipeline : test::ProcessingRig
{
    QTemporaryDir marksDir;
    intelligence::ResummarizeMarks marks {marksDir.filePath(QStringLiteral("marks.json"))};

    Pipeline()
        : ProcessingRig(kNow)
    {
        // Ties the rig's summarizer to this object's marks, which is how a test can ask afterwards
        // which meetings were left for later.
        summarizer.setMarks(&marks);
    }

    // Builds a recording that has already ended: it stops at the clock's present time and started
    // `duration` seconds before, with the lines of kCall placed from its beginning.
    std::shared_ptr<OrvoRecording> recording(qint64 duration = 600)
    {
        auto recording = std::make_shared<OrvoRecording>(QStringLiteral("Zoom"));
        recording->setStartedAt(clock.now().addSecs(-duration));
        qint64 at = 0;
        for (const auto &[speaker, text] : kCall) {
            // `at` counts seconds, while the last two arguments are milliseconds. Lines start five
            // seconds apart and last four: the third has at = 10, so it runs from 10000 to 14000,
            // and its date is 590 seconds before now at the default duration.
            recording->appendLine(
                TranscriptLine::make(speaker, text, clock.now().addSecs(-duration + at), at * 1000, at * 1000 + 4000));
            at += 5;
        }
        const QString analysis = tmp() + QStringLiteral("/analysis.wav");
        QFile file(analysis);
        // The content is plain text, not sound; the words of the meeting come from the lines
        // appended above.
        if (file.open(QIODevice::WriteOnly))
            file.write("analysis audio");
        file.close();
        // Comes last, when the lines are in and the file is closed, so its bytes are written out
        // before the recording hands on the path.
        recording->finish(clock.now(), duration, std::nullopt, analysis);
        return recording;
    }

    // Turns the callback of process() into a return value. An empty result means that no outcome
    // came within kWait, which the callers' QVERIFY(outcome) reports before they read any field.
    std::optional<PostRecordingOutcome> run(std::shared_ptr<OrvoRecording> recording)
    {
        std::optional<PostRecordingOutcome> outcome;
        make().process(recording, recording->durationSeconds(), [&](const PostRecordingOutcome &o) { outcome = o; });
        // qWaitFor keeps handling events while it waits, so replies and queued calls can still
        // arrive on this thread.
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, kWait))
            return std::nullopt;
        return outcome;
    }
};

// The same words without offsets, all dated kNow, for a meeting that is built directly instead of
// being recorded.
QList<TranscriptLine> lines()
{
    QList<TranscriptLine> out;
    for (const auto &[speaker, text] : kCall)
        out << TranscriptLine::make(speaker, text, kNow);
    return out;
}

} // namespace

// The model server's address lives in one shared object, so each test points it at its own fake
// server before it starts any summary. What a test then reads comes from that fake, the Pipeline's
// history and its marks.
class TestModelSummaries : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before any Pipeline exists, so whatever looks up the XDG folders finds the temporary
        // ones and not those of the user running the tests.
        qputenv("XDG_STATE_HOME", m_home.filePath(QStringLiteral("state")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        // Lets the shared pointer travel as an argument of queued signals and inside a QVariant.
        qRegisterMetaType<std::shared_ptr<OrvoRecording>>();
    }

    // With a server running, the stored meeting and its card carry the
    // model's summary, and what went to the server is the summarizer's own
    // texts.
    void storedMeetingCarriesTheModelsSummary()
    {
        FakeModelServer fake;
        fake.setResponder(byKind());
        intelligence::LocalModelServer::shared()->setAddress(fake.baseUrl().toString());
        Pipeline p;
        const auto outcome = p.run(p.recording());
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, PostRecordingOutcome::Kind::Stored);
        // The source tells the two summarizers apart: "on-device AI" is the model's, plain
        // "on-device" the extractive one.
        QCOMPARE(outcome->summary->source, QStringLiteral("on-device AI"));
        QCOMPARE(outcome->summary->headline, QStringLiteral("Fifty-seat rollout priced against Zenith"));
        QCOMPARE(outcome->card.headline, outcome->summary->headline);
        // Read back from the history, so the check covers what was stored and not only what the
        // callback reported.
        const auto stored = p.history.meeting(*outcome->meetingId);
        QVERIFY(stored);
        QCOMPARE(stored->summary, outcome->summary);
        // modelSummary() mentions Trackly only within a sentence; the list of one name is what
        // byKind() gives to the separate systems request.
        QCOMPARE(stored->summary->systems, std::optional<QStringList>(QStringList {QStringLiteral("Trackly")}));

        const auto chats = fake.chats();
        // Only the two ends are fixed: the first request is the map and the last asks for the
        // systems. Requests between them are allowed.
        QVERIFY(chats.size() >= 2);
        QCOMPARE(chats[0].system, intelligence::mapInstructions());
        // The prompt built with an empty transcript is the fixed beginning of the real one, so a
        // prefix check is enough here and the next line looks for the transcript itself.
        QVERIFY(chats[0].user.startsWith(intelligence::mapPrompt(600, QString())));
        QVERIFY(chats[0].user.contains(kCall[2].second));
        QCOMPARE(chats.last().system, intelligence::systemsInstructions());
        // Nothing is marked when the model has answered.
        QVERIFY(p.marks.ids().isEmpty());
    }

    // The server dies after the map: the meeting is stored all the same,
    // with the extractive summary, and marked; once a server answers again,
    // re-summarising gives it the model's summary and clears the mark.
    void serverDyingMidSummaryKeepsTheMeetingForLater()
    {
        auto fake = std::make_unique<FakeModelServer>();
        // Queued steps are used up in order: the first request gets a proper summary, the second
        // makes the server go away, so the failure falls in the middle of the work.
        fake->queue(Step::answer(modelSummary()));
        fake->queue(Step::of(Step::Kind::GoAway));
        intelligence::LocalModelServer::shared()->setAddress(fake->baseUrl().toString());
        Pipeline p;
        const auto outcome = p.run(p.recording());
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, PostRecordingOutcome::Kind::Stored);
        QCOMPARE(outcome->summary->source, QStringLiteral("on-device"));
        const QUuid id = *outcome->meetingId;
        QCOMPARE(p.history.meeting(id)->summary, outcome->summary);
        QCOMPARE(p.marks.ids(), QList<QUuid> {id});

        FakeModelServer again;
        again.setResponder(byKind());
        // Only the shared address changes. The same Pipeline, with its history, summarizer and
        // marks, carries on against the new server.
        intelligence::LocalModelServer::shared()->setAddress(again.baseUrl().toString());
        intelligence::OrvoResummarizer resummarizer(p.history, p.summarizer);
        std::optional<int> rewritten;
        resummarizer.resummarizeMarked(p.marks, [&](int count) { rewritten = count; });
        QTRY_VERIFY_WITH_TIMEOUT(rewritten.has_value(), kWait);
        // The callback reports how many meetings got a new summary, here the single marked one.
        QCOMPARE(*rewritten, 1);
        QCOMPARE(p.history.meeting(id)->summary->source, QStringLiteral("on-device AI"));
        QVERIFY(p.marks.ids().isEmpty());
        // Shows that the new summary was asked of the second server.
        QVERIFY(!again.chats().isEmpty());
    }

    // A marked meeting whose server goes away again keeps its mark, and the
    // log says it was summarised without the model.
    void markStaysWhileTheServerIsGone()
    {
        // Created before the work starts, so that the messages counted at the end are caught.
        test::LogRecorder log;
        FakeModelServer fake;
        // Gone before the first request, unlike the test above, where one answer still gets
        // through.
        fake.goAway();
        intelligence::LocalModelServer::shared()->setAddress(fake.baseUrl().toString());
        Pipeline p;
        // Puts together by hand what a failed run leaves behind: a stored meeting with an
        // extractive summary, and below it the mark. No recording has to be processed.
        const OrvoMeeting meeting
            = OrvoMeeting::make(QUuid::createUuid(), kNow.addSecs(-600), kNow, 600, QStringLiteral("Zoom"), lines(),
                                intelligence::LocalExtractiveSummarizer().summarize(lines(), 600));
        QVERIFY(p.history.save(meeting));
        QVERIFY(p.marks.mark(meeting.id));
        intelligence::OrvoResummarizer resummarizer(p.history, p.summarizer);
        std::optional<int> rewritten;
        resummarizer.resummarizeMarked(p.marks, [&](int count) { rewritten = count; });
        QTRY_VERIFY_WITH_TIMEOUT(rewritten.has_value(), kWait);
        // Extractive again over extractive is no better: the meeting waits.
        QCOMPARE(p.history.meeting(meeting.id)->summary->source, QStringLiteral("on-device"));
        QCOMPARE(p.marks.ids(), QList<QUuid> {meeting.id});
        // The two counts belong together: no message of success, and exactly one that says the
        // meeting stays marked.
        QCOMPARE(log.count(QStringLiteral("got the model's summary")), 0);
        QCOMPARE(log.count(QStringLiteral("1 marked meeting(s) were summarised again without the model (it did not "
                                          "answer); they stay marked")),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestModelSummaries)
#include "tst_modelsummaries.moc"
