#pragma once

// The coordinator's windows on their way through a recognizer (its own files
// only).

#include "core/Clock.h"
#include "recorder/OrvoTranscriptionCoordinator.h"

#include <deque>
#include <functional>
#include <memory>

namespace ph::recorder {

// One window being transcribed: where its line goes and where its audio lies.
struct OrvoTranscriptionCoordinator::WindowJob
{
    std::shared_ptr<OrvoRecording> recording;
    OrvoRecording::UntranscribedWindow where;
    std::chrono::milliseconds audio {0};
    bool landed = false; // its line came, or it was given up
    // What decodes it, kept until it lands: a recording stopped meanwhile
    // releases its session's recognizer, and its windows still land.
    std::shared_ptr<speech::SpeechRecognizer> recognizer;
    // Set for a window transcribed later: it gets the outcome instead of the
    // recording.
    std::function<void(const OrvoTranscriptionCoordinator::LaterText &)> later;
};

struct OrvoTranscriptionCoordinator::DecodeQueue
{
    const speech::SpeechRecognizer *key = nullptr;
    std::weak_ptr<speech::SpeechRecognizer> recognizer;
    std::deque<std::shared_ptr<WindowJob>> jobs;
    std::unique_ptr<Timer> watchdog;
};

} // namespace ph::recorder
