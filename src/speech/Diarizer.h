#pragma once

// Our own speaker diarizer, without a trained model: which voice spoke when
// in a recording. Energy voice activity on 30 ms frames, mel-cepstral
// means and deviations over 1.5 s windows (0.75 s apart) as voice
// embeddings, with the recording's steady noise taken off first,
// agglomerative clustering on their cosine similarity; then every group is
// tested for two voices alike, with Gaussian models of its voiced frames'
// cepstra and pitch, and split when its halves differ sound by sound (the
// sounds being the recording's own) further than one voice's neighbouring
// windows differ, the less so the more its halves keep together in turns
// (VoiceModels.h); windows move to the voice that fits them best, groups
// that share their sounds and would not be split if they were one are
// joined, groups too small to be tested beside one voice alone join it
// unless they hold a voice of their own, the frames are re-segmented along
// the Viterbi path through the voices' models, and short turns are smoothed
// away. Speakers are labelled "S1", "S2", ... in order of their first turn.
// A file is read twice (speech and noise first, then the voices), so memory
// grows with the frames' cepstra and pitch, not with the samples.
//
// A Diarizer holds only its options: calls may run on any thread, at once.

#include "speech/SpeakerClustering.h"
#include "speech/SpeakerTurns.h"
#include "speech/VoiceActivity.h"
#include "speech/VoiceFeatures.h"
#include "speech/VoiceModels.h"

#include <QString>

#include <atomic>
#include <map>
#include <span>
#include <vector>

namespace ph::speech {

// One speaker turn, in milliseconds from the first sample of the recording.
struct DiarizedTurn
{
    QString speakerId;
    qint64 startMs = 0;
    qint64 endMs = 0;
    friend bool operator==(const DiarizedTurn &, const DiarizedTurn &) = default;
};

struct Diarization
{
    std::vector<DiarizedTurn> turns; // in time order
    // Each speaker's voice: the mean embedding of its windows.
    std::map<QString, Embedding> embeddings;
    bool isEmpty() const { return turns.empty(); }
};

struct DiarizerOptions
{
    VoiceActivityOptions activity;
    CepstrumOptions cepstrum;
    EmbeddingOptions embedding;
    // Groups of windows merge while their mean cosine similarity (of
    // standardized embeddings) is at least this.
    double similarityThreshold = 0.05;
    // A group needs this many windows to be a speaker of its own.
    size_t minSpeakerWindows = 4;
    // Groups whose mean voices (raw embeddings) lie closer than this, as a
    // root mean square over the dimensions, are one speaker: what keeps one
    // voice from being split by what it says, since the similarity above
    // is relative to the voices of the recording.
    double minSpeakerDistance = 0.85;
    PitchOptions pitch;
    // When a group holds two voices that sound alike.
    VoiceSplitOptions voices;
    // Small groups whose windows lie fewer than this many in a row on
    // average hold no voice (dissolveScatteredGroups). Over mixes of close
    // voices, such groups of a few windows of two or three voices stood at 2
    // to 2.2 windows in a row, and every voice at 3.6 and more.
    double minVoiceRun = 2.5;
    // The frame by frame pass after clustering: changing speakers costs
    // this much log-likelihood, a quarter of it after a pause of `pauseMs`.
    bool resegment = true;
    double switchPenalty = 30.0;
    int pauseMs = 500;
    SmoothingOptions smoothing;
};

class Diarizer
{
public:
    explicit Diarizer(const DiarizerOptions &options = {});

    const DiarizerOptions &options() const { return m_options; }

    // The turns of a recording: a WAV (or any file libsndfile reads), mixed
    // down to mono. Never fails: a file that cannot be read, or holds no
    // speech, gives the empty outcome, and so does a `stop` set meanwhile.
    Diarization diarizeFile(const QString &path, const std::atomic<bool> *stop = nullptr) const;
    // The same over samples in memory.
    Diarization diarize(std::span<const float> samples, int sampleRate) const;

private:
    class Run;
    DiarizerOptions m_options;
};

} // namespace ph::speech
