#pragma once

// What the window manager's tests share: no browser meetings, the test
// services' PulseAudio as the process's sound server, and a meeting client
// that the sound server sees as "zoom".

#include "capture/PulseTestTools.h"
#include "meetings/MeetingDetectorService.h"
#include "platform/audio/PulseAudioServer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ph::test {

// No browser shows a meeting.
class NoBrowserMeetings final : public meetings::BrowserMeetingSource
{
public:
    QList<meetings::DetectedMeetingApp> browserMeetings() override { return {}; }
};

// The test services' PulseAudio as the process's sound server, or none.
inline platform::audio::PulseAudioServer *pulse()
{
    if (!pulseAvailable())
        return nullptr;
    auto &server = static_cast<platform::audio::PulseAudioServer &>(platform::audio::AudioServer::shared());
    return server.sync() ? &server : nullptr;
}

// A copy of parecord named "zoom", recording from the default microphone
// into a file in its own folder until it is stopped.
struct ZoomClient
{
    QTemporaryDir dir;
    QProcess process;

    bool start()
    {
        const QString zoom = dir.filePath(QStringLiteral("zoom"));
        if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("parecord")), zoom))
            return false;
        // Under another name parecord plays unless told to record.
        process.start(
            zoom,
            {QStringLiteral("--record"), QStringLiteral("--file-format=wav"), dir.filePath(QStringLiteral("out.wav"))});
        return process.waitForStarted();
    }
    bool stop()
    {
        process.terminate();
        return process.waitForFinished(10'000);
    }
    ~ZoomClient()
    {
        if (process.state() != QProcess::NotRunning && !stop()) {
            process.kill();
            process.waitForFinished(10'000);
        }
    }
};

} // namespace ph::test
