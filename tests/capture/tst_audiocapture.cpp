// The capture chain (pairing, conversion, trimming), its failure handling
// with an in-memory sound server, and end-to-end capture from the test
// services' PulseAudio: speech played into the speakers arrives on the system
// side, speech into the fake microphone on the microphone side, and the
// system capture follows the default sink.

#include "capture/AudioCaptureService.h"
#include "capture/CaptureProcessor.h"
#include "capture/EchoCanceller.h"
#include "capture/InputDeviceSelection.h"
#include "capture/MicUsers.h"
#include "capture/PulseTestTools.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/audio/PulseAudioServer.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>
#include <mutex>
#include <random>

using namespace ph::capture;
using ph::platform::UserDefaults;
using ph::platform::audio::Device;
using ph::platform::audio::FakeAudioServer;
using ph::platform::audio::ServerState;

namespace {

// Left and right energy of every stereo chunk received.
struct ChunkMeter
{
    // Guards the fields below, because chunks may arrive on a thread other than the test's. Totals
    // are read through count() and rms() while capture runs; a direct read of a field has to wait
    // until the capture has stopped.
    std::mutex mutex;
    int chunks = 0;
    // Counted rather than asserted on the spot, since add() runs inside the capture's callback and
    // the test function can check the number afterwards.
    int badSizes = 0;
    // Sums of squared 16-bit samples per side, not yet means: rms() divides them by `frames`.
    double left = 0;
    double right = 0;
    long long frames = 0;

    void add(const QByteArray &chunk)
    {
        std::lock_guard guard(mutex);
        ++chunks;
        if (chunk.size() != CaptureProcessor::kChunkBytes)
            ++badSizes;
        const auto *samples = reinterpret_cast<const qint16 *>(chunk.constData());
        // Samples are interleaved left, right, so the index steps by two. The bound i + 1 keeps
        // the right-hand read inside the chunk even if its size is odd or cut short.
        for (int i = 0; i + 1 < chunk.size() / 2; i += 2) {
            left += double(samples[i]) * samples[i];
            right += double(samples[i + 1]) * samples[i + 1];
        }
        // Two channels of two bytes make four bytes a frame, so a 23,040-byte chunk adds 5,760
        // frames.
        frames += chunk.size() / 4;
    }
    double rms(bool leftSide)
    {
        std::lock_guard guard(mutex);
        // The result is in 16-bit units: a constant 0.25 gives about 8,191. Before the first chunk
        // it is 0 instead of a division by zero.
        return frames ? std::sqrt((leftSide ? left : right) / double(frames)) : 0;
    }
    int count()
    {
        std::lock_guard guard(mutex);
        return chunks;
    }
};

// Gives the shared server its concrete type. The cast is unchecked, so it holds only while
// shared() really returns a PulseAudioServer, as in the tests that run against the test services.
ph::platform::audio::PulseAudioServer &pulse()
{
    return static_cast<ph::platform::audio::PulseAudioServer &>(ph::platform::audio::AudioServer::shared());
}

// Starts the capture and waits for its outcome.
AudioCaptureService::StartResult startAndWait(AudioCaptureService &capture)
{
    // Empty until the callback has run, which tells "no outcome yet" apart from a start that
    // failed.
    std::optional<AudioCaptureService::StartResult> result;
    capture.startCapture([&](const AudioCaptureService::StartResult &r) { result = r; });
    // qWaitFor keeps the event loop turning, so an outcome delivered through it can arrive during
    // the wait. A timeout becomes a failed result, so callers check one value; its code is
    // micStreamFailed, which keeps it from passing for the systemStreamFailed that
    // failedStartReleasesEverything expects.
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000))
        return AudioCaptureError {AudioCaptureError::Code::micStreamFailed, QStringLiteral("no outcome")};
    return *result;
}

} // namespace

// Tests up to pauseKeepsAudioFlowingAndStopClearsIt use the processing classes alone or a
// FakeAudioServer of their own; the last two need the real PulseAudio service. A slot ending in
// _data supplies the rows for the slot of the same name. Settings come from a fresh memory store
// in each test that needs them, so a saved microphone cannot leak from one test to the next.
class TestAudioCapture : public QObject
{
    Q_OBJECT

private slots:
    void pcmConversion_data()
    {
        QTest::addColumn<float>("sample");
        QTest::addColumn<int>("pcm");
        // The expected values fit scaling by 32,767 and dropping the fraction: 0.5 gives 16,383.5,
        // hence 16,383, and -0.25 gives -8,191.75, hence -8,191.
        QTest::newRow("half") << 0.5f << 16383;
        QTest::newRow("minus quarter") << -0.25f << -8191;
        QTest::newRow("full scale") << 1.0f << 32767;
        QTest::newRow("minus full scale") << -1.0f << -32767;
        QTest::newRow("over") << 2.0f << 32767;
        // Clamping belongs after the scaling. -2.0 scales to -65,534 and is held at -32,768,
        // whereas clamping the sample to -1.0 first would end at -32,767, the value of the
        // full-scale row.
        QTest::newRow("under") << -2.0f << -32768;
        QTest::newRow("minus one and a half") << -1.5f << -32768;
        // NaN compares false with both limits, so a plain clamp would let it through to the
        // integer conversion, which is undefined for it. It has to come out as silence.
        QTest::newRow("not a number") << std::nanf("") << 0;
        QTest::newRow("infinite") << INFINITY << 32767;
    }

    void pcmConversion()
    {
        QFETCH(float, sample);
        QFETCH(int, pcm);
        QCOMPARE(int(CaptureProcessor::toPcm16(sample)), pcm);
    }

    void twoMicChunksAndOneSystemChunkMakeOneStereoChunk()
    {
        CaptureProcessor processor(true, false);
        QList<QByteArray> chunks;
        processor.setOnAudioChunk([&](const QByteArray &chunk) { chunks.append(chunk); });
        // The two sides differ in level and sign, so swapped channels would show in the first
        // frame's bytes.
        const std::vector<float> mic(2 * CaptureProcessor::kFramesPerChunk, 0.5f);
        const std::vector<float> system(CaptureProcessor::kFramesPerChunk, -0.25f);
        processor.processMic(mic.data(), mic.size());
        // Two chunks' worth of microphone audio are waiting, yet nothing may come out: a stereo
        // chunk needs a full share from both sides.
        QVERIFY(chunks.isEmpty());
        processor.processSystem(system.data(), system.size());
        QCOMPARE(chunks.size(), 1);
        // 5,760 frames of two 16-bit samples: 5,760 x 2 x 2 = 23,040 bytes.
        QCOMPARE(chunks.first().size(), 23'040);
        // Little-endian frames, microphone first: 16,383 then -8,191.
        QCOMPARE(chunks.first().left(4), QByteArray::fromHex("ff3f01e0"));
        // One of the two microphone shares was paired and the other stays queued for the next
        // system audio; the system side is used up.
        QCOMPARE(processor.bufferedMic(), size_t(CaptureProcessor::kFramesPerChunk));
        QCOMPARE(processor.bufferedSystem(), size_t(0));
        // The level is the louder side's: 0.5 x 5, capped at 1.
        QCOMPARE(processor.lastMicLevel(), 1.0);
    }

    void aSideWithoutItsPartnerStaysBounded_data()
    {
        QTest::addColumn<bool>("micSide");
        QTest::newRow("microphone only") << true;
        QTest::newRow("system only") << false;
    }

    void aSideWithoutItsPartnerStaysBounded()
    {
        QFETCH(bool, micSide);
        CaptureProcessor processor(true, false);
        int chunks = 0;
        processor.setOnAudioChunk([&](const QByteArray &) { ++chunks; });
        // Twenty of these blocks make 80,000 samples, more than kMaxAhead allows, so the limit is
        // reached within the loop.
        const std::vector<float> block(4'000, 0.1f);
        for (int i = 0; i < 20; ++i) {
            if (micSide)
                processor.processMic(block.data(), block.size());
            else
                processor.processSystem(block.data(), block.size());
            // Checked after each block, not just at the end, so a buffer that grows past the limit
            // and is trimmed later would still fail.
            QVERIFY(processor.bufferedMic() <= CaptureProcessor::kMaxAhead);
            QVERIFY(processor.bufferedSystem() <= CaptureProcessor::kMaxAhead);
        }
        QCOMPARE(chunks, 0);
        // Equality shows that trimming removes just the excess. A buffer emptied on overflow would
        // satisfy the checks in the loop but fail here.
        QCOMPARE(micSide ? processor.bufferedMic() : processor.bufferedSystem(), CaptureProcessor::kMaxAhead);
    }

    // The microphone hears the speakers 20 ms late: once the canceller has
    // learned the echo path, little of it is left. With the far end silent
    // the microphone passes through untouched.
    void theFarEndsEchoIsRemovedFromTheMicrophone()
    {
        EchoCanceller canceller;
        QVERIFY(canceller.isValid());
        // The fixed seed gives the same noise on each run, so the measured echo reduction is
        // repeatable.
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0.0f, 0.1f);
        constexpr int rate = EchoCanceller::kSampleRate;
        // Noise in the band of speech (two one-pole low-passes at ~1.8 kHz).
        std::vector<float> far(size_t(rate) * 8);
        float first = 0;
        float second = 0;
        for (float &sample : far) {
            first += 0.2f * (noise(random) - first);
            second += 0.2f * (first - second);
            // The two low-passes bring the noise from an rms of 0.1 down to about 0.024; the
            // factor 4 lifts it back to about 0.095.
            sample = 4 * second;
        }
        std::vector<float> near(far.size(), 0.0f);
        // The echo path: 960 samples are 20 ms at 48 kHz, at half the far end's level. The first
        // 960 near samples stay zero because no echo has arrived yet.
        for (size_t i = 960; i < near.size(); ++i)
            near[i] = 0.5f * far[i - 960];
        std::vector<float> cleaned;
        // Blocks of 1,920 samples are 40 ms. The 8 s signal is a whole number of them (384,000 /
        // 1,920 = 200), so reading a full block at `at` does not run past the end; another length
        // or block size has to keep that.
        for (size_t at = 0; at < far.size(); at += 1'920) {
            // The far end goes in before the near end of the same stretch, as the canceller needs
            // the reference to recognise its echo.
            canceller.addFarEnd(far.data() + at, 1'920);
            canceller.processNearEnd(near.data() + at, 1'920, cleaned);
        }
        // processNearEnd appends to `cleaned`, so the blocks add up to the input's length with no
        // sample lost or added.
        QCOMPARE(cleaned.size(), near.size());
        // Only the last two of the eight seconds are measured, which leaves the canceller six
        // seconds to learn the echo path.
        const size_t tail = size_t(rate) * 2;
        const float before = CaptureProcessor::rms(near.data() + near.size() - tail, tail);
        const float after = CaptureProcessor::rms(cleaned.data() + cleaned.size() - tail, tail);
        // At least 14 dB less.
        QVERIFY2(after < before / 5, qPrintable(QStringLiteral("echo %1 -> %2").arg(before).arg(after)));

        const std::vector<float> silence(size_t(rate), 0.0f);
        const std::vector<float> voice(size_t(rate), 0.25f);
        std::vector<float> passed;
        canceller.addFarEnd(silence.data(), silence.size());
        // A second of silent far end must switch the cancelling off, even though the canceller has
        // just adapted to a loud echo.
        QVERIFY(!canceller.isActive());
        canceller.processNearEnd(voice.data(), voice.size(), passed);
        // Only delayed by the band split.
        QCOMPARE(passed.size(), voice.size());
        // The comparison is exact: 0.25 has an exact float form, so the slightest leftover
        // filtering or gain would fail. The first kDelay samples are skipped because they come out
        // before the new voice does.
        QVERIFY(std::all_of(passed.begin() + EchoCanceller::kDelay, passed.end(), [](float s) { return s == 0.25f; }));
    }

    void heartbeatSummaryNamesItsVerdict()
    {
        OrvoTapHeartbeat heartbeat;
        // With no callback recorded, the verdict differs from that of a stream that runs but
        // carries silence; the next check covers the latter.
        QVERIFY(heartbeat.summary().startsWith("TAP NEVER CLOCKED: callbacks=0"));
        const float zeros[4] = {};
        heartbeat.record(zeros, 4);
        QVERIFY(heartbeat.summary().startsWith("TAP CLOCKED BUT DELIVERED ONLY ZEROS"));
        const float tone[2] = {0.5f, -0.5f};
        heartbeat.record(tone, 2);
        // nonZero counts callbacks, not samples: the tone has two non-zero samples but adds 1. The
        // rms covers the zeros too: sqrt((0.25 + 0.25) / 6) = 0.288675.
        QCOMPARE(heartbeat.summary(),
                 QStringLiteral("tap delivered audio: callbacks=2 nonZero=1 samples=6 rms=0.288675 peak=0.500000"));
    }

    // A failed start leaves nothing open: no live microphone without the far
    // end, and the capture is not running.
    void failedStartReleasesEverything()
    {
        FakeAudioServer server;
        server.setState(FakeAudioServer::desktopState());
        // The microphone itself could be opened, so an empty list of open sources at the end shows
        // it was released or not left open. A start is all or nothing, unlike a loss during
        // capture, where the other side goes on.
        server.refuseSource(QStringLiteral("speakers.monitor"));
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioCaptureService capture(true, false, server, defaults);
        const auto result = startAndWait(capture);
        QVERIFY(!result);
        QCOMPARE(result.error().code, AudioCaptureError::Code::systemStreamFailed);
        QVERIFY(!capture.isCapturing());
        QCOMPARE(server.openSources(), QStringList());
    }

    void noMicrophoneFailsWithItsMessage()
    {
        FakeAudioServer server;
        ServerState state = FakeAudioServer::desktopState();
        state.sources.removeFirst(); // only the monitor is left
        // A monitor source must not be taken for a microphone, even when it is the only source
        // there is.
        server.setState(state);
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioCaptureService capture(false, false, server, defaults);
        const auto result = startAndWait(capture);
        QVERIFY(!result);
        QCOMPARE(result.error().localizedDescription(),
                 QStringLiteral("No usable microphone was found. Connect a microphone and try again."));
        QVERIFY(server.openSources().isEmpty());
    }

    // A side whose device goes away and cannot be reopened is lost: the other
    // side goes on, in the stereo chunks with silence in place of the lost
    // one. With nothing left to record the capture stops and says why.
    void aFailedRestartKeepsTheOtherSide_data()
    {
        QTest::addColumn<bool>("captureSystem");
        QTest::addColumn<QStringList>("lost");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<AudioCaptureError::Code>("code");
        // A filler for the rows that go on: the test reads `code` only when the capture is
        // expected to stop.
        const auto none = AudioCaptureError::Code::noInputDevice;
        QTest::newRow("microphone lost, the far end goes on") << true << QStringList {"mic"} << true << none;
        QTest::newRow("system audio lost, the microphone goes on")
            << true << QStringList {"speakers.monitor"} << true << none;
        QTest::newRow("both lost") << true << QStringList {"mic", "speakers.monitor"} << false
                                   << AudioCaptureError::Code::allSidesLost;
        // Without system capture there is one side, and its loss is reported as the microphone's
        // own error rather than allSidesLost.
        QTest::newRow("the only side lost")
            << false << QStringList {"mic"} << false << AudioCaptureError::Code::micStreamFailed;
    }

    void aFailedRestartKeepsTheOtherSide()
    {
        QFETCH(bool, captureSystem);
        QFETCH(QStringList, lost);
        QFETCH(bool, goesOn);
        QFETCH(AudioCaptureError::Code, code);
        FakeAudioServer server;
        server.setState(FakeAudioServer::desktopState());
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioCaptureService capture(captureSystem, false, server, defaults);
        QVERIFY(startAndWait(capture));
        QCOMPARE(capture.inputDeviceName(), QStringLiteral("Built-in microphone"));
        QSignalSpy failed(&capture, &AudioCaptureService::captureFailed);
        QSignalSpy health(&capture, &AudioCaptureService::healthChanged);

        for (const QString &source : lost) {
            // Refusing comes before failing: otherwise the reopen could succeed and the side would
            // not be lost.
            server.refuseSource(source);
            server.fail(source);
            const bool mic = source == QLatin1String("mic");
            // Either outcome ends the wait. When the last side goes, the capture stops and clears
            // its lost flags, so waiting for the flag alone would time out.
            QTRY_VERIFY_WITH_TIMEOUT(failed.count() == 1 || (mic ? capture.isMicLost() : capture.isSystemLost()),
                                     10'000);
        }
        if (!goesOn) {
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().value<AudioCaptureError>().code, code);
            QVERIFY(!capture.isCapturing());
            QVERIFY(!capture.isMicLost() && !capture.isSystemLost());
            QVERIFY(server.openSources().isEmpty());
            return;
        }
        QCOMPARE(failed.count(), 0);
        QVERIFY(capture.isCapturing());
        // One loss gives exactly one health signal, however many attempts at reopening went before
        // it.
        QCOMPARE(health.count(), 1);
        const bool micLost = lost.first() == QLatin1String("mic");
        QCOMPARE(capture.isMicLost(), micLost);
        QCOMPARE(capture.isSystemLost(), !micLost);
        const QString survivor = micLost ? QStringLiteral("speakers.monitor") : QStringLiteral("mic");
        // The lost side's source must be closed as well as flagged; just the survivor may remain
        // open.
        QCOMPARE(server.openSources(), QStringList {survivor});

        // The surviving side still delivers, and the stereo chunks carry it.
        std::atomic<int> floatChunks = 0;
        ChunkMeter meter;
        // Serves whichever side survived. The counter is atomic so that the callback may run on
        // another thread than the one polling it.
        const auto countChunk = [&](const std::vector<float> &, float) {
            ++floatChunks;
        };
        if (micLost)
            capture.setOnSystemFloatChunk(countChunk);
        else
            capture.setOnMicFloatChunk(countChunk);
        capture.setOnAudioChunk([&](const QByteArray &chunk) { meter.add(chunk); });
        // Each feed holds one chunk's worth of samples, so four feeds give four float chunks. For
        // the stereo output three chunks are enough to judge the levels.
        for (int i = 0; i < 4; ++i)
            server.feed(survivor, std::vector<float>(5'760, 0.25f));
        QTRY_COMPARE(floatChunks.load(), 4);
        QTRY_VERIFY(meter.count() >= 3);
        // rms(true) reads the left side, the microphone's. With the microphone lost, rms(micLost)
        // is therefore the lost side and must be exactly zero, while the survivor's 0.25 is about
        // 8,191 in 16-bit units.
        QCOMPARE(meter.rms(micLost), 0.0);
        QVERIFY(meter.rms(!micLost) > 1'000);
        // `meter` is declared after `capture` and so destroyed before it; the handler that refers
        // to it is taken off first.
        capture.setOnAudioChunk(nullptr);

        capture.stopCapture();
        QVERIFY(!capture.isMicLost() && !capture.isSystemLost());
        // A requested stop is not a failure, so the signal must still not have been sent.
        QCOMPARE(failed.count(), 0);
    }

    // The saved microphone is unplugged mid-capture: the capture goes on
    // with the default one and moves back when the chosen one returns.
    void theChosenMicrophoneIsUsedAgainWhenItReturns()
    {
        FakeAudioServer server;
        ServerState plugged = FakeAudioServer::desktopState();
        Device headset = plugged.sources.first();
        // The copy of the built-in microphone gets an index and name of its own, so the server
        // lists two distinct devices.
        headset.index = 3;
        headset.name = QStringLiteral("headset");
        headset.description = QStringLiteral("USB headset");
        plugged.sources.append(headset);
        ServerState unplugged = FakeAudioServer::desktopState();
        server.setState(plugged);
        UserDefaults defaults(UserDefaults::memoryStore());
        defaults.set(QString::fromLatin1(InputDeviceSelection::kSelectedInputKey), QStringLiteral("headset"));
        AudioCaptureService capture(true, false, server, defaults);
        QVERIFY(startAndWait(capture));
        QCOMPARE(capture.micSource(), QStringLiteral("headset"));

        // The device list changes before the stream fails, so the reopen already finds the headset
        // gone and falls back to the default microphone.
        server.setState(unplugged);
        server.fail(QStringLiteral("headset"));
        QTRY_COMPARE(capture.micSource(), QStringLiteral("mic"));
        QCOMPARE(capture.inputDeviceName(), QStringLiteral("Built-in microphone"));
        // No stream fails this time: the changed device list alone has to bring the capture back
        // to the saved choice.
        server.setState(plugged);
        QTRY_COMPARE(capture.micSource(), QStringLiteral("headset"));
        QCOMPARE(capture.inputDeviceName(), QStringLiteral("USB headset"));
        QVERIFY(!capture.isMicLost());
        // One microphone and one monitor: the fallback microphone was closed on the way back.
        QCOMPARE(server.openSources().size(), 2);
    }

    // The default output goes away mid-capture, as a headset unplug does:
    // its monitor is gone before the server names the new default, so the
    // first reopen finds nothing. The capture follows the new default.
    void anUnpluggedDefaultOutputIsFollowed()
    {
        FakeAudioServer server;
        ServerState plugged = FakeAudioServer::desktopState();
        Device headset = plugged.sinks.first();
        headset.index = 2;
        headset.name = QStringLiteral("headset");
        // The sink names its monitor, and the capture is expected on the default sink's monitor.
        // The source appended below must carry the same name or there would be nothing to open.
        headset.monitorSource = QStringLiteral("headset.monitor");
        Device monitor = plugged.sources.last();
        monitor.index = 4;
        monitor.name = headset.monitorSource;
        plugged.sinks.append(headset);
        plugged.sources.append(monitor);
        plugged.defaultSink = headset.name;
        server.setState(plugged);
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioCaptureService capture(true, false, server, defaults);
        // Set up before the start, so a failure at any point of the test is counted.
        QSignalSpy failed(&capture, &AudioCaptureService::captureFailed);
        QVERIFY(startAndWait(capture));
        QCOMPARE(capture.systemSource(), QStringLiteral("headset.monitor"));

        ServerState halfway = plugged;
        // Removes the headset's monitor, which was appended last. The headset sink and the default
        // still stand, so the default now points at a monitor that does not exist.
        halfway.sources.removeLast();
        server.setState(halfway);
        server.fail(QStringLiteral("headset.monitor"));
        QTest::qWait(50); // the first reopen meets the half-updated device list
        server.setState(FakeAudioServer::desktopState());
        QTRY_COMPARE(capture.systemSource(), QStringLiteral("speakers.monitor"));
        QVERIFY(capture.isCapturing());
        QVERIFY(!capture.isSystemLost());
        // The gap between the two device lists must pass without a failure being reported, since a
        // usable default arrives in the end.
        QCOMPARE(failed.count(), 0);
    }

    // A new default microphone moves the capture to it, unless a meeting
    // application records from another microphone: that one wins.
    void theMicrophoneFollowsTheDefaultAndTheMeeting()
    {
        FakeAudioServer server;
        ServerState state = FakeAudioServer::desktopState();
        Device headset = state.sources.first();
        headset.index = 3;
        headset.name = QStringLiteral("headset");
        headset.description = QStringLiteral("USB headset");
        state.sources.append(headset);
        server.setState(state);
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioCaptureService capture(true, false, server, defaults);
        QVERIFY(startAndWait(capture));
        QCOMPARE(capture.micSource(), QStringLiteral("mic"));

        // No microphone is saved in this test, so the default source decides.
        state.defaultSource = QStringLiteral("headset");
        server.setState(state);
        QTRY_COMPARE(capture.micSource(), QStringLiteral("headset"));
        QCOMPARE(capture.inputDeviceName(), QStringLiteral("USB headset"));

        // This value is shared by the whole process, not held by `capture`; it is cleared below so
        // later tests choose their microphone without it.
        setMicUserDeviceUID(QStringLiteral("mic"));
        state.defaultSource = QStringLiteral("speakers.monitor"); // never a microphone
        server.setState(state);
        // The capture is on the headset at this point, so reaching "mic" proves a real move and
        // not a capture that stayed put.
        QTRY_COMPARE(capture.micSource(), QStringLiteral("mic"));
        setMicUserDeviceUID(std::nullopt);
        QVERIFY(capture.isCapturing());
        QCOMPARE(server.openSources().size(), 2);
    }

    void pauseKeepsAudioFlowingAndStopClearsIt()
    {
        FakeAudioServer server;
        server.setState(FakeAudioServer::desktopState());
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioCaptureService capture(false, false, server, defaults);
        std::atomic<int> floatChunks = 0;
        capture.setOnMicFloatChunk([&](const std::vector<float> &, float) { ++floatChunks; });
        QVERIFY(startAndWait(capture));
        capture.pause();
        QVERIFY(capture.isPaused());
        server.feed(QStringLiteral("mic"), std::vector<float>(5'760, 0.2f));
        // Pausing must not hold audio back from the float callback: the one chunk fed while paused
        // still arrives.
        QTRY_COMPARE(floatChunks.load(), 1);
        capture.stopCapture();
        // The pause does not outlive the capture, so a later start would not begin paused.
        QVERIFY(!capture.isPaused());
        QVERIFY(!capture.isCapturing());
        QVERIFY(server.openSources().isEmpty());
    }

    void speechArrivesOnItsOwnSide_data()
    {
        QTest::addColumn<QString>("sink");
        QTest::addColumn<bool>("micSide");
        // Sound played into ph_speaker comes back through that sink's monitor as system audio. The
        // microphone ph_mic takes its sound from the monitor of ph_mic_feed, so playing into that
        // sink acts as the user speaking.
        QTest::newRow("far end through the speakers") << "ph_speaker" << false;
        QTest::newRow("user into the microphone") << "ph_mic_feed" << true;
    }

    void speechArrivesOnItsOwnSide()
    {
        QFETCH(QString, sink);
        QFETCH(bool, micSide);
        // Checks both ways in: the command-line tools reach the server, and so does this process's
        // own connection.
        QVERIFY2(ph::test::pulseAvailable() && pulse().sync(), ph::test::kServicesHint);
        QTemporaryDir dir;
        const QString speech = ph::test::speechFile(dir, QStringLiteral("Hello, this is a test of the capture."));
        QVERIFY(QFile::exists(speech));

        UserDefaults defaults(UserDefaults::memoryStore());
        AudioCaptureService capture(true, false, ph::platform::audio::AudioServer::shared(), defaults);
        ChunkMeter meter;
        std::mutex mutex;
        double micEnergy = 0;
        double systemEnergy = 0;
        capture.setOnAudioChunk([&](const QByteArray &chunk) { meter.add(chunk); });
        capture.setOnMicFloatChunk([&](const std::vector<float> &, float rms) {
            std::lock_guard guard(mutex);
            // Keeps the loudest chunk's rms, so pauses in the speech do not lower it as they would
            // an average.
            micEnergy = std::max(micEnergy, double(rms));
        });
        capture.setOnSystemFloatChunk([&](const std::vector<float> &, float rms) {
            std::lock_guard guard(mutex);
            systemEnergy = std::max(systemEnergy, double(rms));
        });
        const auto started = startAndWait(capture);
        QVERIFY2(started, qPrintable(started ? QString() : started.error().localizedDescription()));
        QVERIFY(capture.isCapturing());
        // With no saved microphone the server's defaults apply; the wrong devices here would make
        // the level checks below meaningless.
        QCOMPARE(capture.micSource(), QStringLiteral("ph_mic"));
        QCOMPARE(capture.systemSource(), QStringLiteral("ph_speaker.monitor"));
        QVERIFY(capture.cancelsEcho());

        QProcess *player = ph::test::play(speech, sink, this);
        QVERIFY(player->waitForFinished(20'000));
        // Twenty chunks of 5,760 frames are 2.4 s at 48 kHz. The count includes chunks from before
        // and after the speech, so the levels below are averages over silence too.
        QTRY_VERIFY_WITH_TIMEOUT(meter.count() >= 20, 10'000);
        capture.stopCapture();

        // Read without the lock, which is why it comes after stopCapture().
        QCOMPARE(meter.badSizes, 0);
        const double speaking = meter.rms(micSide);
        const double silent = meter.rms(!micSide);
        // Two conditions: the floor of 300 (about -41 dB of full scale) rejects near-silence,
        // which would pass the ratio if the other side were exactly zero; the ratio of 10 (20 dB)
        // rejects speech that leaks across.
        QVERIFY2(speaking > 300 && speaking > 10 * silent,
                 qPrintable(QStringLiteral("speaking side %1, silent side %2").arg(speaking).arg(silent)));
        std::lock_guard guard(mutex);
        // This level comes from the float callbacks, where full scale is 1.0, so it checks that
        // path separately from the stereo chunks.
        QVERIFY((micSide ? micEnergy : systemEnergy) > 0.01);
    }

    void defaultSinkChangeMovesTheSystemCapture()
    {
        QVERIFY2(ph::test::pulseAvailable() && pulse().sync(), ph::test::kServicesHint);
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioCaptureService capture(true, false, ph::platform::audio::AudioServer::shared(), defaults);
        QVERIFY(startAndWait(capture));
        QCOMPARE(capture.systemSource(), QStringLiteral("ph_speaker.monitor"));

        // The module index is kept because unloading the sink later needs it; a failed load gives
        // -1.
        const int module = ph::test::loadNullSink(QStringLiteral("ph_headset"));
        QVERIFY(module >= 0);
        QVERIFY(ph::test::setDefaultSink(QStringLiteral("ph_headset")));
        // The capture is not told about the change: it has to notice the new default and reopen on
        // that sink's monitor.
        QTRY_COMPARE(capture.systemSource(), QStringLiteral("ph_headset.monitor"));
        QVERIFY(capture.isCapturing());

        // The sink goes away: the server falls back to the speakers, and so
        // does the capture.
        QVERIFY(ph::test::unloadModule(module));
        QTRY_COMPARE(capture.systemSource(), QStringLiteral("ph_speaker.monitor"));
        QVERIFY(capture.isCapturing());
        capture.stopCapture();
        // The server outlives this test, so the default is set back by name instead of relying on
        // the fallback.
        QVERIFY(ph::test::setDefaultSink(QStringLiteral("ph_speaker")));
    }
};

// Runs without a GUI application but still with an event loop, which the waits and queued signals
// in these tests need.
QTEST_GUILESS_MAIN(TestAudioCapture)
#include "tst_audiocapture.moc"
