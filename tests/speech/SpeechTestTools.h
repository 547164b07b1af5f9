#pragma once

// What the speech tests share: the generated whisper model, whisper-cli, and
// speech made with espeak-ng as 16 kHz samples and a 16-bit WAV file.

#include "speech/AudioFiles.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace ph::test {

inline QString testModelPath()
{
    return qEnvironmentVariable("PH_WHISPER_TEST_MODEL");
}

inline QString whisperCliPath()
{
    return qEnvironmentVariable("PH_WHISPER_CLI");
}

// `text` spoken by espeak-ng, brought to 16 kHz and written as a 16-bit WAV
// at `path`; returns the samples exactly as that file holds them (empty on
// failure).
inline std::vector<float> speechWav(const QString &text, const QString &path)
{
    const QString raw = path + QStringLiteral(".espeak.wav");
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), raw, text});
    if (!espeak.waitForFinished(60'000) || espeak.exitCode() != 0)
        return {};
    auto decoded = speech::readAudioFile(raw, 16'000);
    if (!decoded)
        return {};
    {
        auto writer = speech::AudioFileWriter::create(path, speech::AudioFileWriter::Format::Wav16, 16'000);
        if (!writer)
            return {};
        writer->write(decoded->samples.data(), decoded->samples.size());
    }
    auto written = speech::readAudioFile(path, 16'000);
    return written ? written->samples : std::vector<float>();
}

} // namespace ph::test
