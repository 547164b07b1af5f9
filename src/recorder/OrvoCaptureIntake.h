#pragma once

#include "platform/audio/AudioServer.h"
#include "recorder/OrvoSpeechRules.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "speech/STTResampler.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ph::recorder {

// What the capture threads share with the coordinator for one session: the
// two resamplers and the two stampers. A capture callback only converts,
// stamps and queues the chunk to the main thread; once closed (the session
// ended) it queues nothing more.
class OrvoCaptureIntake : public std::enable_shared_from_this<OrvoCaptureIntake>
{
public:
    using Speaker = TranscriptLine::Speaker;

    OrvoCaptureIntake(OrvoTranscriptionCoordinator *coordinator, quint64 session,
                      OrvoTranscriptionCoordinator::MonotonicNow now)
        : m_coordinator(coordinator)
        , m_session(session)
        , m_now(std::move(now))
    { }

    // The capture service's worker thread: 48 kHz microphone samples.
    void micChunk(const float *samples, size_t count) { handle(Speaker::Me, m_mic, samples, count); }

    // The tap's thread: far-end samples at `rate`.
    void systemChunk(const float *samples, size_t count, double rate)
    {
        {
            std::lock_guard guard(m_them.lock);
            if (m_them.rate != rate) {
                m_them.rate = rate;
                m_them.resampler.setSourceRate(rate);
                m_them.stamper = CaptureStamper(speechrules::kRate);
            }
        }
        handle(Speaker::Them, m_them, samples, count);
    }

    void close()
    {
        std::lock_guard guard(m_lock);
        m_coordinator = nullptr;
    }

    // Once the capture has stopped: what each resampler still holds (the
    // stream's last tens of milliseconds), stamped after the side's last chunk.
    void flushTails(const std::function<void(Speaker, std::vector<float>, CaptureTime)> &deliver)
    {
        for (auto [speaker, side] : {std::pair {Speaker::Me, &m_mic}, std::pair {Speaker::Them, &m_them}}) {
            std::lock_guard guard(side->lock);
            auto tail = side->resampler.flush();
            if (!tail || tail->empty() || !side->lastArrival)
                continue;
            const CaptureTime at = side->stamper.stamp(0, side->rate, tail->size(), *side->lastArrival);
            deliver(speaker, std::move(*tail), at);
        }
    }

private:
    struct Side
    {
        std::mutex lock; // one stream per side: it only guards the rate change
        double rate = platform::audio::AudioServer::kSampleRate;
        speech::STTResampler resampler {double(speechrules::kRate)};
        CaptureStamper stamper {double(speechrules::kRate)};
        std::optional<CaptureTime> lastArrival;
    };

    void handle(Speaker speaker, Side &side, const float *samples, size_t count)
    {
        std::vector<float> converted;
        CaptureTime at;
        {
            std::lock_guard guard(side.lock);
            const CaptureTime arrival = m_now();
            auto out = side.resampler.convert(samples, count);
            if (!out)
                return; // dropped; the stream's time goes on
            at = side.stamper.stamp(qint64(count), side.rate, out->size(), arrival);
            side.lastArrival = arrival;
            if (out->empty())
                return;
            converted = std::move(*out);
        }
        std::lock_guard guard(m_lock);
        if (!m_coordinator)
            return;
        QMetaObject::invokeMethod(
            m_coordinator,
            [coordinator = m_coordinator, session = m_session, speaker, converted = std::move(converted),
             at]() mutable { coordinator->deliverChunk(session, speaker, std::move(converted), at); },
            Qt::QueuedConnection);
    }

    std::mutex m_lock;
    OrvoTranscriptionCoordinator *m_coordinator;
    const quint64 m_session;
    const OrvoTranscriptionCoordinator::MonotonicNow m_now;
    Side m_mic;
    Side m_them;
};

} // namespace ph::recorder
