#pragma once

// The diarizer's launch harnesses, each switched on by its variable and each
// ending the process when its last line is out:
// - "PH_DIARIZE_COMPARE" (two or more audio paths separated by ","): the
//   distances between the dominant voices of the recordings ("[diarize-cmp] ",
//   exit 0);
// - "PH_DIARIZE_MEETING" (a stored meeting file): how the diarized voices
//   agree with the recorder's own channel split ("[diarize-score] ", exit 0
//   when done, 1 when it could not score);
// - "PH_DIARIZE_SELFTEST" (one audio path): what the recorder needs of the
//   diarizer, checked end to end ("[diarize-e2e] ", exit 0 or 1).
// At most one runs, the first of that order whose value qualifies. The
// diarizer runs on a pool thread; the lines are written on the GUI thread.

#include "recorder/SpeakerAttribution.h"
#include "recorder/TranscriptLine.h"
#include "speech/Diarizer.h"

#include <QStringList>

#include <optional>

namespace ph::harness {

class DiarizerSelfTest
{
public:
    DiarizerSelfTest() = delete;

    // Starts the harness the switches ask for; false when none.
    static bool runIfRequested();

    // The pieces of "PH_DIARIZE_COMPARE": split at ",", empty pieces dropped.
    static QStringList comparePaths(const QString &value);

    struct Outcome
    {
        QStringList lines;
        int status = 0;
    };
    // The end-to-end lines for one file's diarization.
    static Outcome endToEnd(const QString &path, const speech::Diarization &result, double elapsedSeconds);
    // The comparison's lines for each file's diarization, in order.
    static Outcome compare(const QList<std::pair<QString, speech::Diarization>> &results);

    // A stored meeting as the scoring reads it.
    struct StoredMeeting
    {
        QString id;
        std::optional<QString> audioFileName;
        std::optional<qint64> durationSeconds;
        QList<recorder::TranscriptLine> lines;
    };
    static std::optional<StoredMeeting> readMeeting(const QString &path);
    // The audio beside the meeting file: "<id>.analysis.wav", "<id>.farend.wav",
    // then "audioFileName"; only bare file names are looked for, so a name
    // that leads out of the folder is never opened. Also gives the names tried.
    static std::optional<QString> findAudio(const QString &meetingPath, const StoredMeeting &meeting,
                                            QStringList *lookedFor = nullptr);
    // The scoring's lines up to the diarizer's run, and whether it may run.
    static Outcome scoreHeader(const QString &path, const StoredMeeting &meeting, const QString &audioName,
                               bool *canRun);
    // The lines after the diarizer's run.
    static Outcome scoreBody(const StoredMeeting &meeting, const QList<recorder::SpeakerTurn> &turns,
                             double elapsedSeconds);

    static QList<recorder::SpeakerTurn> speakerTurns(const speech::Diarization &result);
};

} // namespace ph::harness
