// The live-coach transport's parts without a network: the send gate's bound,
// order and events, the encoder's resampling, chunking and PCM, and the
// socket URLs with their masked log form.

#include "livecoach/LiveCoachAudioEncoder.h"
#include "livecoach/LiveCoachSendGate.h"
#include "livecoach/SocketURLs.h"

#include <QTest>
#include <QUrlQuery>

#include <cmath>
#include <mutex>
#include <numbers>

using namespace ph::livecoach;

namespace {

// What the gate passed on and reported. The callbacks append under the mutex; the tests read the
// lists without it, after drain() has let the submitted work finish.
struct GateRecorder
{
    std::mutex mutex;
    QList<QByteArray> sent;
    QList<LiveCoachSendGate::Event> events;
};

// The frame's body is its number as text, so order and gaps can be read off the sent list.
LiveCoachSendGate::FrameBuilder frame(int n)
{
    return [n] {
        return std::optional<QByteArray>(QByteArray::number(n));
    };
}

QList<QByteArray> numbers(int from, int to)
{
    QList<QByteArray> list;
    for (int i = from; i <= to; ++i)
        list << QByteArray::number(i);
    return list;
}

int countEvents(const QList<LiveCoachSendGate::Event> &events, LiveCoachSendGate::Event::Kind kind)
{
    return int(std::count_if(events.begin(), events.end(), [kind](const auto &e) { return e.kind == kind; }));
}

// offset is the index of the first sample at 48 kHz, which lets consecutive blocks form one tone
// without a jump in phase.
std::vector<float> sine(size_t count, double hz, double amplitude, size_t offset = 0)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i + offset) / 48'000.0));
    return samples;
}

} // namespace

class TestTransport : public QObject
{
    Q_OBJECT

    std::unique_ptr<LiveCoachSendGate> makeGate(GateRecorder &recorder, int maxBuffered = 96)
    {
        // Both callbacks hold a reference to the recorder, so it has to outlive the gate; the
        // tests declare it first, and locals are destroyed in reverse order.
        auto gate = std::make_unique<LiveCoachSendGate>(maxBuffered, [&recorder](const QByteArray &f) {
            std::lock_guard lock(recorder.mutex);
            recorder.sent << f;
        });
        gate->onEvent = [&recorder](const LiveCoachSendGate::Event &e) {
            std::lock_guard lock(recorder.mutex);
            recorder.events << e;
        };
        return gate;
    }

private slots:
    // 100 frames while closed keep the newest 96; opening sends them in order,
    // then frames pass straight through.
    void closedGateKeepsTheNewestFramesAndFlushesThemInOrder()
    {
        GateRecorder recorder;
        auto gate = makeGate(recorder);
        for (int i = 1; i <= 100; ++i)
            gate->submit(frame(i));
        gate->drain();
        QVERIFY(recorder.sent.isEmpty());
        QCOMPARE(gate->droppedCount(), 4);
        QCOMPARE(countEvents(recorder.events, LiveCoachSendGate::Event::BufferedFirst), 1);
        QCOMPARE(countEvents(recorder.events, LiveCoachSendGate::Event::DroppedOldest), 4);
        // 95 is one below the bound: the oldest of 96 leaves, and the count is what remains before
        // the new frame joins.
        for (const auto &e : recorder.events)
            if (e.kind == LiveCoachSendGate::Event::DroppedOldest)
                QCOMPARE(e.count, 95);

        gate->open();
        gate->submit(frame(101));
        gate->drain();
        // Frames 1 to 4 were dropped, 5 to 100 come from the buffer and 101 follows them: 96 + 1 =
        // 97 sent.
        QCOMPARE(recorder.sent, numbers(5, 101));
        QCOMPARE(gate->sentCount(), 97);
        const auto flushed = std::find_if(recorder.events.begin(), recorder.events.end(),
                                          [](const auto &e) { return e.kind == LiveCoachSendGate::Event::Flushed; });
        QCOMPARE(flushed->count, 96);
        QCOMPARE(recorder.events.last().kind, LiveCoachSendGate::Event::Sent);
        QCOMPARE(recorder.events.last().count, 97);
    }

    // Close buffers again; the next open flushes only what came since; a
    // builder without a frame is a silent drop; reset forgets everything.
    void closeResetAndEmptyBuilders()
    {
        GateRecorder recorder;
        auto gate = makeGate(recorder, 3);
        gate->open();
        gate->submit(frame(1));
        gate->submit([] { return std::optional<QByteArray>(); });
        gate->close();
        gate->submit(frame(2));
        gate->submit(frame(3));
        gate->drain();
        QCOMPARE(recorder.sent, numbers(1, 1));
        // The one drop is the builder without a frame. Frames 2 and 3 fit in the bound of 3 and
        // are still buffered.
        QCOMPARE(gate->droppedCount(), 1);
        QCOMPARE(gate->bufferedCount(), 2);
        // Resetting also closes the gate and discards frames 2 and 3, so frame 4 waits for the
        // next open. The counters restart, while the recorder still has frame 1 from before.
        gate->reset();
        gate->submit(frame(4));
        gate->open();
        gate->drain();
        QCOMPARE(recorder.sent, QList<QByteArray>({"1", "4"}));
        QCOMPARE(gate->sentCount(), 1);
        QCOMPARE(gate->submittedCount(), 1);
        QCOMPARE(gate->droppedCount(), 0);
        gate->reset();
        gate->drain();
        QVERIFY(!gate->isOpen());
    }

    void encoderChunksEachSourceAtItsRate_data()
    {
        QTest::addColumn<AudioProtocol>("protocol");
        QTest::addColumn<QString>("micTag");
        QTest::addColumn<QString>("systemTag");
        QTest::addColumn<int>("chunkBytes");
        // Chunk sizes are in bytes at two per sample: 4800 is 2400 samples, 100 ms at 24 kHz, and
        // 3840 is 1920 samples, 120 ms at 16 kHz.
        QTest::newRow("v2") << AudioProtocol::V2 << "rep"
                            << "prospect" << 4800;
        QTest::newRow("v1") << AudioProtocol::V1 << "mic"
                            << "speaker" << 3840;
    }

    // One second per side at 48 kHz comes out as one second at the target
    // rate, in whole chunks tagged by source; a tone keeps its energy.
    void encoderChunksEachSourceAtItsRate()
    {
        QFETCH(AudioProtocol, protocol);
        QFETCH(QString, micTag);
        QFETCH(QString, systemTag);
        QFETCH(int, chunkBytes);
        LiveCoachAudioEncoder encoder(protocol);
        QHash<QString, int> chunks;
        QHash<QString, double> energy;
        int badSizes = 0;
        encoder.onChunk = [&](const QString &tag, const QByteArray &pcm, float rms) {
            ++chunks[tag];
            badSizes += pcm.size() != chunkBytes;
            // The loudest chunk is kept, so a quieter one at the start of the tone does not spoil
            // the energy check.
            energy[tag] = std::max(energy[tag], double(rms));
        };
        for (int i = 0; i < 10; ++i) {
            // A block is 5760 samples, 120 ms. For the 100 ms chunks a remainder has to carry over
            // between calls, and the alternating sources show that remainders are kept per tag.
            encoder.append(sine(5'760, 440, 0.5, size_t(i) * 5'760), micTag);
            encoder.append(std::vector<float>(5'760, 0.0f), QStringLiteral("anything else"));
        }
        // 1.2 s: 12 chunks of 100 ms or 10 of 120 ms, less the resampler's delay.
        const int expected = protocol == AudioProtocol::V2 ? 12 : 10;
        QVERIFY2(chunks[micTag] >= expected - 1 && chunks[micTag] <= expected,
                 qPrintable(QString::number(chunks[micTag])));
        QCOMPARE(chunks[QStringLiteral("anything else")], chunks[micTag]);
        // Tags pass through as given; the second source was not renamed to the protocol's own.
        QVERIFY(!chunks.contains(systemTag));
        QCOMPARE(badSizes, 0);
        // The RMS of a sine is its amplitude over the square root of 2, here about 0.354. The
        // silent source staying at exactly 0 shows that the tone did not leak into it.
        QVERIFY(std::abs(energy[micTag] - 0.5 / std::sqrt(2.0)) < 0.02);
        QCOMPARE(energy[QStringLiteral("anything else")], 0.0);
    }

    void encoderResetAndEmptyInput()
    {
        LiveCoachAudioEncoder encoder(AudioProtocol::V2);
        int chunks = 0;
        encoder.onChunk = [&](const QString &, const QByteArray &, float) {
            ++chunks;
        };
        encoder.append(nullptr, 0, QStringLiteral("rep"));
        encoder.append(sine(4'000, 300, 0.3), QStringLiteral("rep")); // about 2000 samples, short of a chunk
        QCOMPARE(chunks, 0);
        encoder.reset(); // the leftover goes
        // About 2000 samples again. Had the leftover survived, 4000 would be enough for a chunk of
        // 2400, as the next append shows.
        encoder.append(sine(4'000, 300, 0.3), QStringLiteral("rep"));
        QCOMPARE(chunks, 0);
        encoder.append(sine(4'000, 300, 0.3), QStringLiteral("rep"));
        QCOMPARE(chunks, 1);
    }

    void pcmSamples_data()
    {
        QTest::addColumn<float>("sample");
        QTest::addColumn<int>("pcm");
        QTest::newRow("1.5") << 1.5f << 32767;
        QTest::newRow("1.0") << 1.0f << 32767;
        QTest::newRow("NaN") << std::nanf("") << 32767;
        QTest::newRow("-1.5") << -1.5f << -32767;
        QTest::newRow("-1.0") << -1.0f << -32767;
        QTest::newRow("0.99999") << 0.99999f << 32766;
        // The scaled value is cut off, not rounded: 0.5 * 32767 is 16383.5 and gives 16383. The
        // same factor makes -1.0 give -32767 and not the lowest qint16.
        QTest::newRow("0.5") << 0.5f << 16383;
    }

    void pcmSamples()
    {
        QFETCH(float, sample);
        QFETCH(int, pcm);
        QCOMPARE(int(LiveCoachAudioEncoder::pcm16Sample(sample)), pcm);
        const QByteArray bytes = LiveCoachAudioEncoder::pcm16Data(&sample, 1);
        QCOMPARE(bytes.size(), 2);
        // Low byte first. The quint8 casts keep a byte of 0x80 or more from being sign-extended
        // when the two are joined.
        QCOMPARE(int(qint16(quint8(bytes[0]) | (quint8(bytes[1]) << 8))), pcm);
    }

    // The token is encoded into the URL and masked in every logged form.
    void socketURLsEncodeAndMaskTheToken()
    {
        // Contains characters that would otherwise start a new parameter or a fragment, and one
        // outside ASCII.
        const QString token = QStringLiteral("abc&x=1 #/é");
        const QUrl base(QStringLiteral("wss://sockets.example.test"));
        const auto legacy = legacyLiveCallSocketURL(base, token);
        const auto progression = progressionSocketURL(base, token);
        QVERIFY(legacy && progression);
        QCOMPARE(legacy->path(), QStringLiteral("/"));
        QCOMPARE(progression->path(), QStringLiteral("/prod"));
        QCOMPARE(QUrlQuery(*progression).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), token);
        // A single item means the token's & did not split off a parameter x.
        QCOMPARE(QUrlQuery(*progression).queryItems().size(), 1);
        const QString logged = redactedURL(*progression);
        QCOMPARE(logged, QStringLiteral("wss://sockets.example.test/prod?token=<REDACTED>"));
        QCOMPARE(redactedURL(*legacy, QStringLiteral("<redacted>")),
                 QStringLiteral("wss://sockets.example.test/?token=<redacted>"));
        // A base without a host gives no URL at all.
        QVERIFY(!legacyLiveCallSocketURL(QUrl(QStringLiteral("wss://")), token));
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
