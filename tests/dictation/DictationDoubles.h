/*
 * Each double writes down what it is asked to do in public fields and answers from other public
 * fields that the test sets beforehand. Nothing happens on its own: a transcription stays pending
 * until answer() is called, and a hotkey fires when the test calls the stored handler. The fields
 * have no lock, so the doubles belong to one thread.
 */
#pragma once

// In-memory stand-ins for the desktop pieces a dictation drives (display,
// inserter, focused-window probe, actions, hotkey) and a transcriber whose
// answers the test gives, plus a recorder of every log line.

#include "dictation/DictationInterfaces.h"
#include "dictation/DictationTranscriber.h"
#include "support/LogRecorder.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace ph::test {

using namespace ph::dictation;

// Every call as a line: "show:recording", "update:transcribing", "hide",
// "error:<text>", "mode:<name>"; levels are counted.
class RecordingFeedback : public DictationFeedbackPresenting
{
public:
    QStringList calls;
    int levels = 0;
    bool visible = false;
    QString lastError;

    static QString name(const DictationFeedbackState &state)
    {
        switch (state.kind) {
        case DictationFeedbackState::Kind::Recording: return QStringLiteral("recording");
        case DictationFeedbackState::Kind::Transcribing:
            return state.message.isEmpty() ? QStringLiteral("transcribing")
                                           : QStringLiteral("transcribing ") + state.message;
        case DictationFeedbackState::Kind::Error: return QStringLiteral("error ") + state.message;
        }
        // Reached for a kind outside the three enumerators; the call is then logged with an empty
        // name.
        return {};
    }
    void show(const DictationFeedbackState &state) override
    {
        calls << QStringLiteral("show:") + name(state);
        visible = true;
    }
    // Leaves `visible` alone, so an update after hide() does not count as showing the display
    // again.
    void update(const DictationFeedbackState &state) override { calls << QStringLiteral("update:") + name(state); }
    // Counted and not listed, so a test can compare `calls` exactly however many levels a
    // recording produced.
    void setLevel(float) override { ++levels; }
    void setMode(const QString &mode) override { calls << QStringLiteral("mode:") + mode; }
    void showError(const QString &message) override
    {
        calls << QStringLiteral("error:") + message;
        lastError = message;
        // An error shows the display even without an earlier show().
        visible = true;
    }
    void hide() override
    {
        calls << QStringLiteral("hide");
        visible = false;
    }
};

class MemoryInserter : public TextInserter
{
public:
    struct Inserted
    {
        QString text;
        DictationTarget target;
    };
    bool trusted = true;
    std::vector<Inserted> inserted;

    bool canInsert() const override { return trusted; }
    // Records the text whatever `trusted` says, so an insertion made without asking canInsert()
    // shows up in the test.
    void insert(const QString &text, const DictationTarget &target) override { inserted.push_back({text, target}); }
};

class FixedProbe : public FrontWindowProbe
{
public:
    DictationTarget target;
    DictationTarget frontWindow() const override { return target; }
};

class RecordingActions : public DictationActionHandling
{
public:
    QStringList instructions;
    bool acts = true; // false: no action can be taken
    bool handle(const QString &instruction, APIProvider, LLMCleanupModel) override
    {
        instructions << instruction;
        return acts;
    }
};

class ScriptedHotkey : public HotkeySource
{
public:
    bool accept = true;
    int registrations = 0;
    // Points to a counter owned by the test, which can therefore still be read once the hotkey is
    // destroyed. Null means nothing is counted.
    int *unregistrations = nullptr; // outlives the hotkey
    ActionHandler handler;

    bool registerHotkey(quint32, quint32, HotkeyMode, ActionHandler onAction) override
    {
        ++registrations;
        // Kept even when `accept` is false, and unregisterHotkey() does not clear it.
        handler = std::move(onAction);
        return accept;
    }
    void unregisterHotkey() override
    {
        if (unregistrations)
            ++*unregistrations;
    }
    QString displayName(quint32, quint32) const override { return QStringLiteral("F5"); }
};

// Holds every transcription until the test answers it.
class ScriptedTranscriber : public DictationTranscriber
{
public:
    struct Call
    {
        QByteArray wav;
        DictationTarget target;
        // A QPromise destroyed before finish() cancels its future, so the entry in `calls` is what
        // keeps the transcription pending. The shared pointer also makes Call copyable, which
        // QPromise is not.
        std::shared_ptr<QPromise<TranscriptResult>> promise;
    };
    bool route = true;
    std::vector<Call> calls;

    bool hasRoute(APIProvider) const override { return route; }
    QFuture<TranscriptResult> transcribe(const QByteArray &wav, const DictationTarget &target) override
    {
        auto promise = std::make_shared<QPromise<TranscriptResult>>();
        // Marks the future as running, as it would be during real work.
        promise->start();
        calls.push_back({wav, target, promise});
        return promise->future();
    }
    void answer(size_t index, TranscriptResult result)
    {
        // The result has to go in before finish(), since a finished promise takes no more results.
        // `index` counts the transcribe() calls from 0 and must name one already made.
        calls[index].promise->addResult(std::move(result));
        calls[index].promise->finish();
    }
    void answer(size_t index, const QString &text, bool action = false, const QString &asText = {})
    {
        answer(index, TranscriptResult(TranscriptOutcome {text, action, asText}));
    }
    // What the routes tell the user while a take waits.
    void tell(const QString &text) { note(text); }
};

} // namespace ph::test
