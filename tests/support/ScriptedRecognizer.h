#pragma once

// A speech recognizer for tests: it answers each window with the next text
// of its script (one segment per text; an empty text gives no segment) and
// records what it was asked. The silent warm-up call gets no text and takes
// none from the script. With `hold` set, answers wait until release();
// `failNext` windows fail (an error, taking no text from the script).

#include "speech/LocalSTT.h"
#include "speech/SpeechRecognizer.h"

#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace ph::test {

class ScriptedRecognizer : public speech::SpeechRecognizer
{
public:
    using Segments = QList<speech::TranscriptSegment>;
    using Result = speech::TranscriptionResult;

    explicit ScriptedRecognizer(QStringList script = {})
        : m_script(std::move(script))
    { }

    QFuture<Result> transcribe(std::vector<float> samples, const QString &,
                               const std::optional<QString> &prompt) override
    {
        if (closed) {
            QPromise<Result> refused;
            refused.start();
            refused.future().cancel();
            refused.finish();
            return refused.future();
        }
        const bool warmUp = std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
        if (warmUp) {
            ++warmUps;
            return holdWarmUp ? held(Segments()) : QtFuture::makeReadyFuture(Result(Segments()));
        }
        windows.push_back(std::move(samples));
        prompts.append(prompt);
        if (failNext > 0) {
            --failNext;
            const Result failed(speech::TranscriptionError::DecodeFailed);
            return hold ? held(failed) : QtFuture::makeReadyFuture(failed);
        }
        Segments segments;
        const QString text = m_next < m_script.size() ? m_script.at(m_next) : QString();
        ++m_next;
        if (!text.isEmpty())
            segments.append({QUuid::createUuid(), text, 0, 0});
        if (!hold)
            return QtFuture::makeReadyFuture(Result(segments));
        return held(segments);
    }

    // Answers every held window, oldest first.
    void release()
    {
        auto held = std::exchange(m_held, {});
        for (auto &[promise, result] : held) {
            promise->addResult(result);
            promise->finish();
        }
    }
    int heldCount() const { return int(m_held.size()); }

    // The oldest held call is given up; shutting down gives up every one and
    // every later call.
    void cancelCurrent() override
    {
        ++cancels;
        if (m_held.empty())
            return;
        auto promise = m_held.front().first;
        m_held.erase(m_held.begin());
        promise->future().cancel();
        promise->finish();
    }
    void shutDown() override
    {
        closed = true;
        auto held = std::exchange(m_held, {});
        for (auto &entry : held) {
            entry.first->future().cancel();
            entry.first->finish();
        }
    }

    // A loader that hands out this recognizer at once.
    static speech::RecognizerLoader loader(std::shared_ptr<ScriptedRecognizer> recognizer)
    {
        return [recognizer](const QString &) {
            return QtFuture::makeReadyFuture(
                speech::RecognizerLoadResult(std::static_pointer_cast<speech::SpeechRecognizer>(recognizer)));
        };
    }

    bool hold = false; // windows wait for release()
    bool holdWarmUp = false; // so does the silent warm-up
    int failNext = 0; // windows that fail before the script goes on
    int warmUps = 0;
    int cancels = 0;
    bool closed = false;
    std::vector<std::vector<float>> windows;
    QList<std::optional<QString>> prompts;

private:
    QFuture<Result> held(const Result &result)
    {
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        m_held.push_back({promise, result});
        return promise->future();
    }

    QStringList m_script;
    qsizetype m_next = 0;
    std::vector<std::pair<std::shared_ptr<QPromise<Result>>, Result>> m_held;
};

} // namespace ph::test
