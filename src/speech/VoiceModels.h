#pragma once

// Voices as Gaussians (full covariance) over the features of voiced speech
// frames: the cepstra, the harmonic shape and the log pitch. A group of
// windows is modelled from the sums of its windows' frames, so the models
// that decide whether a group holds one voice or two, and which voice each
// window is, never pass over the frames again; only the frame by frame
// re-segmentation does.
//
// Whether a group holds two voices is judged against the recording itself:
// splitting a group in two always finds halves that differ, if only in what
// was said. So what was said is taken out twice. First each window is
// described sound by sound: the recording's voiced frames are grouped into
// sound classes (k-means), and a window's residual is how its frames lie
// from their classes' means, and how widely they spread about them (two
// voices alike often differ less in where their frames lie than in how
// much they vary: pitch held steadier, formants broader). Then the halves'
// mean residuals are compared in units of how one voice's residuals vary
// from one window to the next (within-voice normalisation over the
// recording): neighbouring windows are nearly always one voice saying
// different things, so the directions in which they differ are those of
// what is said, and count little; two voices differ where one voice's
// windows hardly do. When voices change so
// often that half the neighbours are two voices, a split is also judged in
// units of how the neighbours each half keeps together vary, by a stricter
// bound, since the halves choose those neighbours. And since two voices
// take turns of a few seconds while one voice split by what it says changes
// side sentence by sentence, a split whose halves keep together in time
// needs less distance, and one whose halves do not, more.

#include "speech/SpeakerClustering.h"

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ph::speech {

// The count, sum and sum of outer products of a set of frames.
class FrameStats
{
public:
    explicit FrameStats(size_t dims = 0);

    size_t dims() const { return m_dims; }
    double count() const { return m_count; }
    void add(std::span<const float> frame);
    FrameStats &operator+=(const FrameStats &other);

private:
    friend class VoiceModel;
    size_t m_dims = 0;
    double m_count = 0;
    std::vector<double> m_sum;
    std::vector<double> m_products; // dims × dims, row-major, full
};

class VoiceModel
{
public:
    // None when there are too few frames for the dimensions.
    static std::optional<VoiceModel> fit(const FrameStats &stats);

    size_t dims() const { return m_mean.size(); }
    double logDeterminant() const { return m_logDeterminant; }
    // Log-likelihood of one frame, without the constant all models share.
    double logLikelihood(std::span<const float> frame) const;
    // The mean log-likelihood of the frames behind `stats`, from their sums alone.
    double meanLogLikelihood(const FrameStats &stats) const;

private:
    std::vector<double> m_mean;
    std::vector<double> m_precision; // inverse covariance, dims × dims
    double m_logDeterminant = 0;
};

// The voiced frames of a recording and its windows, as the decisions on
// voices read them: each window's frame sums, and each frame's sound class.
class VoiceFrames
{
public:
    // `frames` holds `dims` values per frame; `voiced` flags the frames that
    // count; each window is a range [first, end) of frames.
    VoiceFrames(std::vector<float> frames, size_t dims, std::vector<bool> voiced,
                std::vector<std::pair<size_t, size_t>> windows, size_t soundClasses = 16);

    size_t dims() const { return m_dims; }
    size_t frameCount() const { return m_voiced.size(); }
    std::span<const float> values() const { return m_frames; }
    const std::vector<bool> &voiced() const { return m_voiced; }
    int soundClass(size_t frame) const { return m_classes[frame]; } // -1 when not voiced
    size_t soundClasses() const { return m_classCount; }
    const std::vector<std::pair<size_t, size_t>> &windows() const { return m_windows; }
    const std::vector<FrameStats> &stats() const { return m_stats; }
    // Per window, the mean of its voiced frames' differences from their
    // sound classes' means, in units of the classes' spreads, then the log
    // of their mean square: of the last dimension (the pitch) alone, and of
    // the others in four bands. The voice with what was said taken out
    // (zeros without voiced frames).
    const std::vector<Embedding> &residuals() const { return m_residuals; }

private:
    friend double voiceDistance(const VoiceFrames &, const std::vector<size_t> &, const std::vector<size_t> &);
    friend double distanceWithinSides(const VoiceFrames &, const std::vector<size_t> &, const std::vector<size_t> &);
    // Of the neighbouring windows' differences; with `sides` (per window, -1
    // for none), only of neighbours on the same side; with `meansOnly`, of
    // the mean differences alone.
    std::vector<double> withinVoiceFactor(const std::vector<int> &sides, bool meansOnly = false) const;

    std::vector<float> m_frames;
    size_t m_dims = 0;
    std::vector<bool> m_voiced;
    std::vector<std::pair<size_t, size_t>> m_windows;
    std::vector<FrameStats> m_stats;
    std::vector<int> m_classes;
    size_t m_classCount = 0;
    std::vector<Embedding> m_residuals;
    size_t m_residualDims = 0;
    // Cholesky factors (empty when unknown): over every dimension of the
    // residuals or, with too few neighbours for that, over the mean
    // differences alone; and over the mean differences alone.
    std::vector<double> m_withinVoice;
    std::vector<double> m_withinVoiceMeans;
};

// How far apart the mean residuals of two groups of windows lie: the squared
// Mahalanobis distance, per dimension, in units of how one voice's residuals
// vary from window to window. That spread is the covariance of the
// differences between each window and the next one that does not overlap it
// and starts where it ends, over the whole recording, the largest fifth of
// them left out as changes of speaker. The larger of two such distances:
// over every dimension of the residuals (with fewer than three such
// neighbours per dimension, over the mean differences only), where voices
// that differ in how their frames spread stand apart, and over the mean
// differences alone, where voices that differ only in where their sounds
// lie are not made closer by the spreads beside them. Windows without voiced
// frames do not count. 0 when the recording has too few neighbours to tell.
double voiceDistance(const VoiceFrames &voices, const std::vector<size_t> &first, const std::vector<size_t> &second);

// The same distance in units of how the neighbouring windows that each group
// keeps together vary, every neighbour across the groups left out: what still
// tells voices apart when they change so often that half the neighbours are
// two voices. Since the groups choose which neighbours count, one voice split
// in two by what it says lies further apart by this measure than by
// voiceDistance (up to three times), two voices no nearer. 0 when too few
// neighbours fall on one side.
double distanceWithinSides(const VoiceFrames &voices, const std::vector<size_t> &first,
                           const std::vector<size_t> &second);

// How two groups of windows keep together in time: of the windows whose
// neighbour (the next window, starting where it ends) is in a group too, how
// many more are in the same group as it than if the groups were drawn at
// random (1 when every neighbour is, 0 as by chance). Two voices taking
// turns of a few seconds keep together; one voice split by what it says
// changes side sentence by sentence. None with fewer than 20 such neighbours.
std::optional<double> keptInTurns(const VoiceFrames &voices, const std::vector<size_t> &first,
                                  const std::vector<size_t> &second);

// The share of the voiced frames of two groups of windows that fall in the
// same sound classes (1 when both use every class alike, 0 when they share
// none): voices far apart, a man's and a woman's, say the same sounds in
// classes of their own, where their residuals cannot tell them apart.
double sharedSounds(const VoiceFrames &voices, const std::vector<size_t> &first, const std::vector<size_t> &second);

struct VoiceSplitOptions
{
    // Each side of a split needs this many windows.
    size_t minWindows = 8;
    // Rounds of moving windows to the side whose model fits them better.
    int refinements = 10;
    // A split is two voices when its halves' voiceDistance is at least
    // `minDistance`, and at least `minDistanceOverChance` times its chance
    // level (1/a + 1/b for halves of a and b windows, since the best split of
    // a few windows finds more by chance). Over one voice alone (13 voices,
    // 1,224 recordings of one to five minutes), no best split passed both:
    // those past the first stood under 26 times chance, those past the
    // second under 0.4. Two voices that sound alike stand at twice the
    // bounds or more in half the recordings and under them in one of
    // thirteen, where how the halves keep together in turns decides.
    double minDistance = 0.5;
    double minDistanceOverChance = 30;
    // A split also holds two voices when its halves' distanceWithinSides is
    // this many times both bounds: one voice split by what it says stays
    // under two and a half times them, two voices changing every second
    // window stand twenty times above them.
    double sideFactor = 4;
    // The voiceDistance of a split counts for more or less by how its halves
    // keep together in time (keptInTurns): not at all at `turnsOfOneVoice`,
    // as it is at `turnsAtBounds`, and at most `maxTurnsGain` times as much.
    // Over the recordings of one voice above, the ten splits that come
    // nearest the bounds stand at 0.71 to 0.86 of them and keep together at
    // 0.36 to 0.78, so that even the full gain leaves them under the
    // bounds. Two voices in a minute and a half keep together at 0.69 and
    // more in nine recordings of ten, 0.76 in half of them. Only
    // halves of `minWindowsInTurns` windows each are judged so: a short
    // stretch of one voice keeps together in time by being short, while a
    // third voice that speaks 20 to 35 windows in a few turns keeps together
    // at 0.8 and more. Joining groups never counts the turns against two
    // voices (joinSameVoices).
    double turnsOfOneVoice = 0.35;
    double turnsAtBounds = 0.6;
    double maxTurnsGain = 1.15;
    size_t minWindowsInTurns = 20;
    // Larger groups (five minutes of one voice's speech) are judged on an
    // even sample of this many windows, which keeps the cost of a split
    // bounded however long the recording.
    size_t maxWindows = 400;
    // Groups that share at least this much of their sounds (sharedSounds)
    // and would not be split if they were one are joined (joinSameVoices).
    // One voice the first clustering left in two groups shares 0.75 or so;
    // voices that sound alike share 0.55 to 0.95 but hold two voices, and
    // distant voices, whose residuals are alike, share 0.35 and less.
    double minSharedSounds = 0.5;
    // Halves of `minWindowsInTurns` windows or more that keep together in
    // turns at `turnsAtBounds` or more and share less than this of their
    // sounds hold two voices, however near their residuals: voices far
    // apart say the same sounds in classes of their own, where residuals
    // cannot tell them apart. The best split of one voice shared 0.61 of
    // its sounds or more over the recordings above; two women's voices far
    // apart, whose embeddings the first clustering found close, 0.25 to 0.4.
    double maxSharedOfTwoVoices = 0.45;
};

// The best split of a group of windows (in time order) in two, and how far
// its halves' voices lie apart. Five first guesses, each along the main
// direction of the windows' residuals or of their embeddings (each
// dimension scaled by how much it varies between windows two apart, the
// spread within a voice), or of their residuals as they are, and two-means;
// the first two also over each window averaged with its neighbours in the
// group, where the voice stays while what is said changes; then windows
// moved to the side whose voice model fits them better; the guess whose
// halves stand furthest above the bounds of a split wins. A group larger
// than `maxWindows` is split on an even sample of that many windows, and
// every window then goes to the side whose model fits it better (the
// distances and chance stay the sample's).
// None when a side would have too few windows.
struct VoiceSplit
{
    std::vector<size_t> first;
    std::vector<size_t> second;
    double distance = 0; // voiceDistance of the halves
    double sideDistance = 0; // distanceWithinSides of the halves
    double chance = 1; // 1/a + 1/b
    std::optional<double> inTurns; // keptInTurns of the halves
    double sharedSounds = 1; // of the halves
};
std::optional<VoiceSplit> splitInTwo(const std::vector<size_t> &windows, const VoiceFrames &voices,
                                     const std::vector<Embedding> &embeddings, const VoiceSplitOptions &options = {});

// Splits every cluster whose best split holds two voices (see minDistance),
// again and again while the halves do; clusters renumbered in order of first
// appearance.
std::vector<int> splitMixedClusters(const std::vector<int> &labels, const VoiceFrames &voices,
                                    const std::vector<Embedding> &embeddings, const VoiceSplitOptions &options = {});

// Joins, closest pair first, clusters the first clustering left apart that
// are one voice: each of at least twice `minWindows` windows, sharing at
// least `minSharedSounds` of their sounds, and not two voices by the test
// a split must pass, with or without their turns counted. Clusters
// renumbered in order of first appearance.
std::vector<int> joinSameVoices(const std::vector<int> &labels, const VoiceFrames &voices,
                                const VoiceSplitOptions &options = {});

// When only one cluster is large enough to be tested as a voice of its own
// (twice `minWindows` windows), each smaller one that shares its sounds
// joins it unless the two, split again starting from where they stand, hold
// two voices: one voice in a short recording is never two speakers for a
// stretch the clustering held apart. Beside two voices or more a small
// cluster stays, since it may be one more voice that speaks little.
// Clusters renumbered in order of first appearance.
std::vector<int> joinFragments(const std::vector<int> &labels, const VoiceFrames &voices,
                               const VoiceSplitOptions &options = {});

// A voice that no group holds alone, its windows left among two groups that
// each hold another voice more: gathered from both. Each group is split in
// two (splitInTwo); when a half of one and a half of the other are clearly
// one voice (at most half as far apart as the bounds of a split) and,
// together, stand apart from what each group keeps as a split must, they
// become a voice of their own. Together they have windows enough to stand
// clear of chance where neither half alone did. Again while one is found.
// Clusters renumbered in order of first appearance.
std::vector<int> gatherScatteredVoices(const std::vector<int> &labels, const VoiceFrames &voices,
                                       const std::vector<Embedding> &embeddings, const VoiceSplitOptions &options = {});

// Groups too small to be tested as a voice (under twice `minWindows`
// windows) whose windows lie in short stretches, fewer than `minMeanRun` in
// a row on average, among the turns of the others: a few windows of two or
// three voices, each next to a turn of another group. A voice speaks in
// sentences, so its windows follow each other. Each window of such a group
// goes to the other group whose voice model fits it best; nothing changes
// when no other group is left. Clusters renumbered in order of first
// appearance.
std::vector<int> dissolveScatteredGroups(const std::vector<int> &labels, const VoiceFrames &voices, double minMeanRun,
                                         const VoiceSplitOptions &options = {});

// The voice model of every cluster (none for a cluster that cannot be modelled).
std::vector<std::optional<VoiceModel>> clusterModels(const std::vector<int> &labels,
                                                     const std::vector<FrameStats> &stats);

// Moves each window to the cluster whose model fits its frames best, until
// nothing moves (at most `rounds` times). Windows without voiced frames and
// clusters that cannot be modelled stay as they are.
std::vector<int> reassignWindows(std::vector<int> labels, const std::vector<FrameStats> &stats, int rounds = 10);

// Frame by frame speakers by the Viterbi path through the models: each
// voiced frame scores its log-likelihood under every speaker's model,
// changing speakers costs `switchPenalty` (a quarter of it after a pause of
// `pauseFrames` or more), and frames without pitch keep the speaker.
// `initial` gives each frame's speaker before (below 0: not speech) and is
// what frames keep when no model can be made; `frames` holds `dims` values
// per frame, and `voiced` flags the frames whose values count.
std::vector<int> resegmentFrames(const std::vector<int> &initial, std::span<const float> frames, size_t dims,
                                 const std::vector<bool> &voiced, const std::vector<std::optional<VoiceModel>> &models,
                                 double switchPenalty, size_t pauseFrames);

} // namespace ph::speech
