/*
 * Checks how MeetingSummarizer delivers a summary: what it is built from, on which threads the
 * work and the callback run, and what happens when the receiver is gone. With no model server
 * answering, the result must equal the extractive summary of the same transcript; with a scripted
 * model, the model's headline must come through. Summaries finish later than the call that asks
 * for them, so each test then runs the event loop until a result or signal appears.
 */
#include "SummaryFixture.h"

#include "intelligence/ExtractiveSummarizer.h"
#include "intelligence/LocalModelServer.h"
#include "intelligence/MeetingSummarizer.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace ph::intelligence;
using namespace ph::intelligence::test;
using ph::Expected;
using ph::recorder::OrvoMeeting;
using ph::recorder::OrvoSummary;

namespace {

const QString kNoServerSentence = QStringLiteral(
    "No local model server answers on this computer. Start llama-server or Ollama with a model for AI summaries; "
    "until then summaries are built from the transcript.");

// The computer's model, counting every use.
class CountingModel : public LanguageModel
{
public:
    explicit CountingModel(std::atomic<int> &uses)
        : m_uses(uses)
    { }
    // Availability questions and probes pass through uncounted, so a count of 0 means that no
    // session was opened and no size or token question was asked.
    ModelAvailability availability() const override { return m_inner->availability(); }
    ModelAvailability probe() override { return m_inner->probe(); }
    std::unique_ptr<LanguageModelSession> openSession(Guardrails guardrails, const QString &instructions) override
    {
        ++m_uses;
        return m_inner->openSession(guardrails, instructions);
    }
    std::optional<int> contextSize() const override
    {
        ++m_uses;
        return m_inner->contextSize();
    }
    Expected<int, GenerationError> instructionTokens(const QString &text) override
    {
        ++m_uses;
        return m_inner->instructionTokens(text);
    }
    Expected<int, GenerationError> schemaTokens(const GenerationSchema &schema) override
    {
        ++m_uses;
        return m_inner->schemaTokens(schema);
    }
    Expected<int, GenerationError> promptTokens(const QString &text) override
    {
        ++m_uses;
        return m_inner->promptTokens(text);
    }

private:
    std::unique_ptr<LanguageModel> m_inner = makeSystemLanguageModel();
    // The count lives outside the model because the summarizer takes ownership of the model; it
    // must outlive the summarizer. It is atomic since model calls may come from a worker thread.
    std::atomic<int> &m_uses;
};

// Each call makes a new id, so a test that compares ids has to keep the meeting it passed in.
OrvoMeeting meeting(const QList<TranscriptLine> &transcript, qint64 duration = 600)
{
    return OrvoMeeting::make(QUuid::createUuid(), meetingStart(), meetingStart().addSecs(duration), duration,
                             QStringLiteral("Zoom"), transcript);
}

QList<TranscriptLine> transcript()
{
    // The words "budget" and "security" are also what the log check searches for, so changing
    // these lines means changing that check.
    return {line(QStringLiteral("We agreed the budget is $1.5 million and I'll send the contract."), Speaker::Me, 0),
            line(QStringLiteral("Our security review needs two weeks before the launch."), Speaker::Them, 30)};
}

} // namespace

class TestMeetingSummarizer : public QObject
{
    Q_OBJECT

private slots:
    // This computer's model is asked at an address where nothing listens.
    void initTestCase() { LocalModelServer::shared()->setAddress(QStringLiteral("127.0.0.1:1")); }
    void linuxModelGivesTheExtractiveSummary();
    void modelRunsOnAWorkerThread();
    void goneContextIsNotCalled();
};

void TestMeetingSummarizer::linuxModelGivesTheExtractiveSummary()
{
    // Precondition: if a model answered here, the comparisons below would not be about the
    // extractive path.
    QVERIFY(!makeSystemLanguageModel()->availability().available());
    std::atomic<int> uses = 0;
    MeetingSummarizer summarizer(std::make_unique<CountingModel>(uses));

    SummaryLog log;
    std::optional<OrvoSummary> result;
    QThread *deliveredOn = nullptr;
    summarizer.summarize(meeting(transcript()), {QStringLiteral("Robin Hale")}, this, [&](const OrvoSummary &summary) {
        result = summary;
        deliveredOn = QThread::currentThread();
    });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);

    // 600 repeats the default duration of meeting(); the two must stay equal for the summaries to
    // match.
    QCOMPARE(*result, LocalExtractiveSummarizer().summarize(transcript(), 600));
    QCOMPARE(result->source, QStringLiteral("on-device"));
    // The model was looked for before the summary.
    QCOMPARE(summarizer.availabilityText(), kNoServerSentence);
    QCOMPARE(MeetingSummarizer().availabilityText(), kNoServerSentence);
    QCOMPARE(deliveredOn, QThread::currentThread());
    QCOMPARE(uses.load(), 0);
    for (const QString &logged : log.lines())
        QVERIFY2(!logged.contains(u"budget") && !logged.contains(u"security"), qPrintable(logged));
}

void TestMeetingSummarizer::modelRunsOnAWorkerThread()
{
    auto scripted = std::make_unique<ScriptedLanguageModel>();
    // Taken before the move, the reference stays usable as long as the summarizer keeps the model,
    // and lets the test read the recorded calls afterwards.
    ScriptedLanguageModel &model = *scripted;
    model.answer(
        QStringLiteral("single"),
        generated(QStringLiteral("Budget and security review"), {QStringLiteral("Budget: $1.5 million agreed")}));
    MeetingSummarizer summarizer(std::move(scripted));
    // An available model gives no text at all, not an empty string.
    QCOMPARE(summarizer.availabilityText(), std::nullopt);
    QSignalSpy ready(&summarizer, &MeetingSummarizer::summaryReady);

    const OrvoMeeting recorded = meeting(transcript());
    std::optional<OrvoSummary> result;
    summarizer.summarize(recorded, {}, nullptr, [&](const OrvoSummary &summary) { result = summary; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);

    QCOMPARE(result->source, QStringLiteral("on-device AI"));
    QCOMPARE(result->headline, QStringLiteral("Budget and security review"));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.first().first().toUuid(), recorded.id);
    const auto calls = model.calls();
    QVERIFY(!calls.isEmpty());
    for (const auto &call : calls) {
        QVERIFY(call.thread != nullptr);
        QVERIFY(call.thread != QThread::currentThread());
    }
}

void TestMeetingSummarizer::goneContextIsNotCalled()
{
    MeetingSummarizer summarizer;
    QSignalSpy ready(&summarizer, &MeetingSummarizer::summaryReady);
    bool called = false;
    {
        // The context is destroyed before the event loop runs again, so the finished summary finds
        // its receiver gone.
        QObject context;
        summarizer.summarize(meeting(transcript()), {}, &context, [&](const OrvoSummary &) { called = true; });
    }
    // Waiting for the signal proves that the summary did finish; without it, called could be false
    // merely because it was too early.
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestMeetingSummarizer)
#include "tst_meetingsummarizer.moc"
