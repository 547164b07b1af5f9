#pragma once

// Records the user reading the calibration phrases from the microphone
// alone, transcribes everything recorded so far each time 1.5 s more has
// arrived, publishes the text for the onboarding screen and returns the
// final transcription when stopped. The same on-device speech-to-text as the
// meeting recorder, with the model the model manager offers now. Main thread
// only; the microphone's chunks are resampled to 16 kHz on the capture's
// thread and appended here.

#include "speech/SpeechRecognizer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ph::capture {
class AudioCaptureService;
}
namespace ph::speech {
class STTResampler;
}

namespace ph::recorder {

class OrvoEnrollmentRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString heardText READ heardText NOTIFY heardTextChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool heardSpeech READ heardSpeech NOTIFY heardSpeechChanged)
    Q_PROPERTY(QString startError READ startErrorText NOTIFY startErrorChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString transcriptionError READ transcriptionErrorText NOTIFY transcriptionErrorChanged)
public:
    // What stop hands over: the text heard, or why the recording could not
    // be transcribed.
    using StopResult = Expected<QString, speech::TranscriptionError>;

    // New audio (16 kHz samples) that starts the next pass over the recording.
    static constexpr int kIncrementalStep = 24'000;

    struct Services
    {
        speech::RecognizerLoader loader; // LocalSTT::loader()
        std::function<std::optional<QString>()> modelPath; // the model manager's active model
        // A microphone-only capture (no system audio, other audio not lowered).
        std::function<std::unique_ptr<capture::AudioCaptureService>()> makeCapture;
    };

    explicit OrvoEnrollmentRecorder(QObject *parent = nullptr);
    explicit OrvoEnrollmentRecorder(Services services, QObject *parent = nullptr);
    ~OrvoEnrollmentRecorder() override;

    QString heardText() const { return m_heardText; }
    bool isRecording() const { return m_isRecording; }
    bool heardSpeech() const { return m_heardSpeech; }
    std::optional<QString> startError() const { return m_startError; }
    QString startErrorText() const { return m_startError.value_or(QString()); }
    // A start is loading the model.
    bool isLoading() const { return m_loading; }
    // The last recording's final pass failed (cleared by the next start).
    std::optional<QString> transcriptionError() const { return m_transcriptionError; }
    QString transcriptionErrorText() const { return m_transcriptionError.value_or(QString()); }
    // 16 kHz samples recorded since the microphone opened.
    qsizetype recordedSampleCount() const { return qsizetype(m_buffer.size()); }

    // Loads the model and opens the microphone; failures end up in
    // startError. Nothing happens while a start loads or a recording runs.
    // `done` runs on the main thread once the start has finished or given up
    // (at once when nothing happens).
    void start(std::function<void()> done = {});
    // Closes the microphone, transcribes the whole recording once more and
    // hands over heardText (the current text when already stopped), or the
    // error when that pass failed (heardText keeps what earlier passes heard).
    void stop(std::function<void(const StopResult &)> done = {});
    // Forgets the text heard so far, so that the next reading is judged on
    // its own words only; nothing happens while a start loads or a
    // recording runs.
    void clearHeardText();

    Q_INVOKABLE void startRecording() { start(); }
    Q_INVOKABLE void stopRecording() { stop(); }

signals:
    void heardTextChanged();
    void isRecordingChanged();
    void heardSpeechChanged();
    void startErrorChanged();
    void isLoadingChanged();
    void transcriptionErrorChanged();
    // After every stop, with the text stop hands over.
    void stopped(const QString &heard);

private:
    void loaded(const speech::RecognizerLoadResult &result, std::function<void()> done);
    void openMicrophone(std::shared_ptr<speech::SpeechRecognizer> stt, std::function<void()> done);
    void append(quint64 generation, const std::vector<float> &samples);
    void publish(const QList<speech::TranscriptSegment> &segments);
    void teardown();
    void setRecording(bool recording);
    void setLoading(bool loading);
    void setStartError(const std::optional<QString> &error);
    void setTranscriptionError(const std::optional<QString> &error);

    Services m_services;
    std::shared_ptr<speech::STTResampler> m_resampler; // shared with the capture's thread
    std::shared_ptr<speech::SpeechRecognizer> m_stt;
    std::unique_ptr<capture::AudioCaptureService> m_capture;
    std::vector<float> m_buffer;
    size_t m_lastTranscribedCount = 0;
    bool m_transcribing = false;
    bool m_stopped = false;
    bool m_loading = false;
    quint64 m_generation = 0; // one per opened microphone: late chunks of an earlier one are dropped
    QString m_heardText;
    bool m_isRecording = false;
    bool m_heardSpeech = false;
    std::optional<QString> m_startError;
    std::optional<QString> m_transcriptionError;
};

// The segments' texts trimmed of spaces and tabs, without empty ones and
// without the recognizer's annotations ("[BLANK_AUDIO]", "(wind blowing)"),
// joined by single spaces.
QString joinedSegmentText(const QList<speech::TranscriptSegment> &segments);

} // namespace ph::recorder
