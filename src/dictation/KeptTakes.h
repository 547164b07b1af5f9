#pragma once

#include "dictation/DictationInterfaces.h"
#include "dictation/TranscriptHistory.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace ph::dictation {

class DictationTranscriber;

// The takes whose transcription failed (no speech model, the engine, the
// cloud service), kept on the disk until their text is in the history or the
// user deletes them. Each take is its WAV ("take-<time>-<random>.wav", a
// name made here) beside a small record of when it was dictated and for which
// application ("….json"), both private and written through the checked
// store write (written, flushed, synced, read back), in the "Dictation/Kept"
// folder of the application's data folder.
//
// transcribePending() transcribes the kept takes one after another, oldest
// first, when a transcription can run without waiting (the speech model is
// in place): the text becomes a history entry, never pasted, and the take's
// files are removed only once that entry is stored and read back. A take that
// fails again, or gives no text, stays kept. Nothing here logs a text or a
// window's title. Main thread only.
class KeptTakes : public QObject
{
    Q_OBJECT
public:
    // Stores the entry in the history and says whether it was stored and
    // read back.
    using HistoryWriter = std::function<bool(const TranscriptHistory::Entry &entry)>;

    struct Dependencies
    {
        QString folder; // defaultFolder() when empty
        DictationTranscriber *transcriber = nullptr; // required
        HistoryWriter history; // the transcript history when empty
        // Whether a transcription can run now without waiting for the speech
        // model; always when empty.
        std::function<bool()> ready;
    };

    explicit KeptTakes(Dependencies dependencies, QObject *parent = nullptr);

    static QString defaultFolder();
    const QString &folder() const { return m_deps.folder; }

    // Stores a failed take's WAV; false (and nothing left behind) when it
    // could not be stored whole.
    bool keep(const QByteArray &wav, const DictationTarget &target, const QDateTime &dictatedAt);
    // The kept takes' WAV files, oldest first.
    QStringList takes() const;
    int count() const { return int(takes().size()); }
    // Whether the kept takes wait for the speech model rather than a retry.
    bool waitsForModel() const { return m_deps.ready && !m_deps.ready(); }
    bool isTranscribing() const { return m_running; }

    // Transcribes the kept takes into the history, when a transcription can
    // run now; a call while they are being transcribed looks again after. A
    // take that gave no text is tried again only by the next process: the
    // same audio through the same model gives nothing again.
    void transcribePending();
    // The user's word: every kept take is deleted. False when one stayed.
    bool deleteAll();

signals:
    // A take was kept, transcribed or deleted.
    void changed();

private:
    void next();
    void finishOne(const QString &wavPath, const TranscriptHistory::Entry &record, const QString &text);
    TranscriptHistory::Entry readRecord(const QString &wavPath) const;
    bool remove(const QString &wavPath);

    Dependencies m_deps;
    QStringList m_queue;
    QSet<QString> m_gaveNoText;
    bool m_running = false;
    bool m_again = false;
};

} // namespace ph::dictation
