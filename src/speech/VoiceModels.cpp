#include "speech/VoiceModels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace ph::speech {

namespace {

// A frame's log-likelihood counts at most this far below the best model's,
// so that one odd frame (a pitch an octave off) cannot outvote a second of speech.
constexpr double kFrameFloor = 6.0;
// Each side of a split gets a model only with this many frames per dimension.
constexpr double kFramesPerDimension = 4.0;
// The next window may start this many frames after one ends and still neighbour it.
constexpr size_t kNeighbourGap = 10;
// What a change of voice between windows that follow each other costs when
// a split is laid out along its turns, in log-likelihood: about what a few
// dozen frames that fit the other voice better weigh.
constexpr double kTurnSwitchCost = 60.0;
// How a split keeps together in time is only told from this many neighbours.
constexpr size_t kMinNeighbourPairs = 20;

// The next window after `w` that does not overlap it, when it starts where
// `w` ends; none otherwise.
std::optional<size_t> nextNeighbour(const std::vector<std::pair<size_t, size_t>> &windows, size_t w)
{
    size_t next = w + 1;
    while (next < windows.size() && windows[next].first < windows[w].second)
        ++next;
    if (next == windows.size() || windows[next].first > windows[w].second + kNeighbourGap)
        return std::nullopt;
    return next;
}

// Cholesky factor of a symmetric positive matrix (row-major, n × n), in place
// in the lower triangle; false when it is not positive.
bool cholesky(std::vector<double> &a, size_t n)
{
    for (size_t j = 0; j < n; ++j) {
        double diagonal = a[j * n + j];
        for (size_t k = 0; k < j; ++k)
            diagonal -= a[j * n + k] * a[j * n + k];
        if (!(diagonal > 0))
            return false;
        const double root = std::sqrt(diagonal);
        a[j * n + j] = root;
        for (size_t i = j + 1; i < n; ++i) {
            double value = a[i * n + j];
            for (size_t k = 0; k < j; ++k)
                value -= a[i * n + k] * a[j * n + k];
            a[i * n + j] = value / root;
        }
    }
    return true;
}

// The inverse of A from its Cholesky factor L (A = L·Lᵀ).
std::vector<double> inverseFromCholesky(const std::vector<double> &l, size_t n)
{
    // L⁻¹ column by column, then A⁻¹ = L⁻ᵀ·L⁻¹.
    std::vector<double> li(n * n, 0.0);
    for (size_t c = 0; c < n; ++c) {
        li[c * n + c] = 1.0 / l[c * n + c];
        for (size_t i = c + 1; i < n; ++i) {
            double sum = 0;
            for (size_t k = c; k < i; ++k)
                sum += l[i * n + k] * li[k * n + c];
            li[i * n + c] = -sum / l[i * n + i];
        }
    }
    std::vector<double> inverse(n * n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j <= i; ++j) {
            double sum = 0;
            for (size_t k = i; k < n; ++k)
                sum += li[k * n + i] * li[k * n + j];
            inverse[i * n + j] = sum;
            inverse[j * n + i] = sum;
        }
    }
    return inverse;
}

// The windows of every cluster, by cluster number.
std::vector<std::vector<size_t>> clusterMembers(const std::vector<int> &labels)
{
    std::vector<std::vector<size_t>> out;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] < 0)
            continue;
        if (out.size() <= size_t(labels[i]))
            out.resize(size_t(labels[i]) + 1);
        out[size_t(labels[i])].push_back(i);
    }
    return out;
}

// How much each dimension of the embeddings varies between windows two
// apart (robustly: from the median difference), the spread within a voice,
// since most such pairs are the same speaker's.
std::vector<double> spreadWithinVoice(const std::vector<const Embedding *> &rows)
{
    const size_t dims = rows.empty() ? 0 : rows.front()->size();
    std::vector<double> spread(dims, 1.0);
    if (rows.size() < 4)
        return spread;
    std::vector<double> differences(rows.size() - 2);
    for (size_t d = 0; d < dims; ++d) {
        for (size_t i = 0; i + 2 < rows.size(); ++i)
            differences[i] = std::abs(double((*rows[i + 2])[d]) - (*rows[i])[d]);
        const auto middle = differences.begin() + std::ptrdiff_t(differences.size() / 2);
        std::nth_element(differences.begin(), middle, differences.end());
        // The median absolute difference of a normal variable is 0.6745·σ·√2.
        const double sigma = *middle / (0.6745 * std::sqrt(2.0));
        spread[d] = sigma > 1e-9 ? sigma : 1.0;
    }
    return spread;
}

// The first split of a group: the sign of each window's projection on the
// main direction of its embeddings, each dimension scaled by its spread
// within a voice (or as it is), then a few rounds of two-means.
std::vector<bool> splitAlongMainDirection(const std::vector<const Embedding *> &rows, bool scaledWithinVoice)
{
    const size_t n = rows.size();
    const size_t dims = rows.front()->size();
    const std::vector<double> spread = scaledWithinVoice ? spreadWithinVoice(rows) : std::vector<double>(dims, 1.0);
    std::vector<double> mean(dims, 0.0);
    for (const Embedding *row : rows) {
        for (size_t d = 0; d < dims; ++d)
            mean[d] += (*row)[d];
    }
    for (double &m : mean)
        m /= double(n);
    std::vector<double> z(n * dims);
    for (size_t i = 0; i < n; ++i) {
        for (size_t d = 0; d < dims; ++d)
            z[i * dims + d] = ((*rows[i])[d] - mean[d]) / spread[d];
    }
    std::vector<double> covariance(dims * dims, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double *row = z.data() + i * dims;
        for (size_t a = 0; a < dims; ++a) {
            for (size_t b = 0; b < dims; ++b)
                covariance[a * dims + b] += row[a] * row[b];
        }
    }
    // Power iteration from the window farthest from the mean.
    size_t farthest = 0;
    double farthestNorm = -1;
    for (size_t i = 0; i < n; ++i) {
        double norm = 0;
        for (size_t d = 0; d < dims; ++d)
            norm += z[i * dims + d] * z[i * dims + d];
        if (norm > farthestNorm) {
            farthestNorm = norm;
            farthest = i;
        }
    }
    std::vector<double> direction(z.begin() + std::ptrdiff_t(farthest * dims),
                                  z.begin() + std::ptrdiff_t((farthest + 1) * dims));
    std::vector<double> next(dims);
    for (int round = 0; round < 60; ++round) {
        for (size_t a = 0; a < dims; ++a)
            next[a] = std::inner_product(direction.begin(), direction.end(),
                                         covariance.begin() + std::ptrdiff_t(a * dims), 0.0);
        const double norm = std::sqrt(std::inner_product(next.begin(), next.end(), next.begin(), 0.0));
        if (!(norm > 0))
            break;
        for (size_t a = 0; a < dims; ++a)
            direction[a] = next[a] / norm;
    }
    std::vector<bool> side(n);
    for (size_t i = 0; i < n; ++i)
        side[i] = std::inner_product(direction.begin(), direction.end(), z.begin() + std::ptrdiff_t(i * dims), 0.0) > 0;
    // Two-means in the scaled space.
    for (int round = 0; round < 10; ++round) {
        std::vector<double> centre[2] = {std::vector<double>(dims, 0.0), std::vector<double>(dims, 0.0)};
        size_t count[2] = {0, 0};
        for (size_t i = 0; i < n; ++i) {
            for (size_t d = 0; d < dims; ++d)
                centre[side[i]][d] += z[i * dims + d];
            ++count[side[i]];
        }
        if (count[0] == 0 || count[1] == 0)
            break;
        for (int s = 0; s < 2; ++s) {
            for (double &c : centre[s])
                c /= double(count[s]);
        }
        bool moved = false;
        for (size_t i = 0; i < n; ++i) {
            double distance[2] = {0, 0};
            for (int s = 0; s < 2; ++s) {
                for (size_t d = 0; d < dims; ++d)
                    distance[s] += std::pow(z[i * dims + d] - centre[s][d], 2);
            }
            const bool nearer = distance[1] < distance[0];
            moved = moved || nearer != side[i];
            side[i] = nearer;
        }
        if (!moved)
            break;
    }
    return side;
}

} // namespace

FrameStats::FrameStats(size_t dims)
    : m_dims(dims)
    , m_sum(dims, 0.0)
    , m_products(dims * dims, 0.0)
{ }

void FrameStats::add(std::span<const float> frame)
{
    const size_t n = std::min(frame.size(), m_dims);
    m_count += 1;
    for (size_t a = 0; a < n; ++a) {
        m_sum[a] += frame[a];
        for (size_t b = 0; b < n; ++b)
            m_products[a * m_dims + b] += double(frame[a]) * frame[b];
    }
}

FrameStats &FrameStats::operator+=(const FrameStats &other)
{
    if (other.m_dims != m_dims)
        return *this;
    m_count += other.m_count;
    for (size_t i = 0; i < m_sum.size(); ++i)
        m_sum[i] += other.m_sum[i];
    for (size_t i = 0; i < m_products.size(); ++i)
        m_products[i] += other.m_products[i];
    return *this;
}

std::optional<VoiceModel> VoiceModel::fit(const FrameStats &stats)
{
    const size_t n = stats.m_dims;
    if (n == 0 || stats.m_count < kFramesPerDimension * double(n))
        return std::nullopt;
    VoiceModel model;
    model.m_mean.resize(n);
    for (size_t a = 0; a < n; ++a)
        model.m_mean[a] = stats.m_sum[a] / stats.m_count;
    std::vector<double> covariance(n * n);
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = 0; b < n; ++b)
            covariance[a * n + b] = stats.m_products[a * n + b] / stats.m_count - model.m_mean[a] * model.m_mean[b];
    }
    // A little ridge keeps a dimension that hardly varies from ruling the model.
    for (size_t a = 0; a < n; ++a)
        covariance[a * n + a] += 1e-4 * std::abs(covariance[a * n + a]) + 1e-8;
    if (!cholesky(covariance, n))
        return std::nullopt;
    model.m_logDeterminant = 0;
    for (size_t a = 0; a < n; ++a)
        model.m_logDeterminant += 2.0 * std::log(covariance[a * n + a]);
    model.m_precision = inverseFromCholesky(covariance, n);
    return model;
}

double VoiceModel::logLikelihood(std::span<const float> frame) const
{
    const size_t n = m_mean.size();
    double quadratic = 0;
    for (size_t a = 0; a < n && a < frame.size(); ++a) {
        const double da = frame[a] - m_mean[a];
        double row = 0;
        for (size_t b = 0; b < n && b < frame.size(); ++b)
            row += m_precision[a * n + b] * (frame[b] - m_mean[b]);
        quadratic += da * row;
    }
    return -0.5 * (quadratic + m_logDeterminant);
}

double VoiceModel::meanLogLikelihood(const FrameStats &stats) const
{
    const size_t n = m_mean.size();
    if (stats.m_dims != n || stats.m_count <= 0)
        return 0;
    // Σ (x - μ)ᵀ P (x - μ) = Σ_ab P_ab (Σxxᵀ - μ sᵀ - s μᵀ + n μ μᵀ)_ab
    double quadratic = 0;
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = 0; b < n; ++b) {
            const double scatter = stats.m_products[a * n + b] - m_mean[a] * stats.m_sum[b] - stats.m_sum[a] * m_mean[b]
                + stats.m_count * m_mean[a] * m_mean[b];
            quadratic += m_precision[a * n + b] * scatter;
        }
    }
    return -0.5 * (quadratic / stats.m_count + m_logDeterminant);
}

VoiceFrames::VoiceFrames(std::vector<float> frames, size_t dims, std::vector<bool> voiced,
                         std::vector<std::pair<size_t, size_t>> windows, size_t soundClasses)
    : m_frames(std::move(frames))
    , m_dims(dims)
    , m_voiced(std::move(voiced))
    , m_windows(std::move(windows))
{
    const size_t count = dims == 0 ? 0 : std::min(m_voiced.size(), m_frames.size() / dims);
    m_voiced.resize(count);
    auto frame = [&](size_t k) {
        return std::span<const float>(m_frames).subspan(k * dims, dims);
    };
    m_stats.reserve(m_windows.size());
    for (auto &[first, end] : m_windows) {
        end = std::min(end, count);
        first = std::min(first, end);
        FrameStats stats(dims);
        for (size_t k = first; k < end; ++k) {
            if (m_voiced[k])
                stats.add(frame(k));
        }
        m_stats.push_back(std::move(stats));
    }

    // Sound classes: k-means over the voiced frames, each dimension scaled
    // to unit deviation, started from frames evenly spread over the recording.
    m_classes.assign(count, -1);
    std::vector<size_t> voicedFrames;
    for (size_t k = 0; k < count; ++k) {
        if (m_voiced[k])
            voicedFrames.push_back(k);
    }
    m_classCount = std::min(soundClasses, voicedFrames.size());
    if (m_classCount == 0)
        return;
    std::vector<double> mean(dims, 0.0);
    std::vector<double> scale(dims, 0.0);
    for (const size_t k : voicedFrames) {
        for (size_t d = 0; d < dims; ++d) {
            mean[d] += frame(k)[d];
            scale[d] += double(frame(k)[d]) * frame(k)[d];
        }
    }
    for (size_t d = 0; d < dims; ++d) {
        mean[d] /= double(voicedFrames.size());
        const double deviation = std::sqrt(std::max(0.0, scale[d] / double(voicedFrames.size()) - mean[d] * mean[d]));
        scale[d] = deviation > 1e-9 ? 1.0 / deviation : 0.0;
    }
    std::vector<double> centres(m_classCount * dims);
    for (size_t c = 0; c < m_classCount; ++c) {
        const size_t k = voicedFrames[(2 * c + 1) * voicedFrames.size() / (2 * m_classCount)];
        for (size_t d = 0; d < dims; ++d)
            centres[c * dims + d] = (frame(k)[d] - mean[d]) * scale[d];
    }
    std::vector<double> sums(centres.size());
    std::vector<size_t> members(m_classCount);
    for (int round = 0; round < 10; ++round) {
        bool moved = false;
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(members.begin(), members.end(), 0);
        for (const size_t k : voicedFrames) {
            int best = 0;
            double bestDistance = std::numeric_limits<double>::infinity();
            for (size_t c = 0; c < m_classCount; ++c) {
                double distance = 0;
                for (size_t d = 0; d < dims; ++d)
                    distance += std::pow((frame(k)[d] - mean[d]) * scale[d] - centres[c * dims + d], 2);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = int(c);
                }
            }
            moved = moved || m_classes[k] != best;
            m_classes[k] = best;
            ++members[size_t(best)];
            for (size_t d = 0; d < dims; ++d)
                sums[size_t(best) * dims + d] += (frame(k)[d] - mean[d]) * scale[d];
        }
        if (!moved)
            break;
        for (size_t c = 0; c < m_classCount; ++c) {
            if (members[c] == 0)
                continue;
            for (size_t d = 0; d < dims; ++d)
                centres[c * dims + d] = sums[c * dims + d] / double(members[c]);
        }
    }

    // Each class's mean and spread, then each window's mean difference from them.
    std::vector<double> classMean(m_classCount * dims, 0.0);
    std::vector<double> classScale(m_classCount * dims, 0.0);
    std::vector<double> classCount(m_classCount, 0.0);
    for (const size_t k : voicedFrames) {
        const size_t c = size_t(m_classes[k]);
        classCount[c] += 1;
        for (size_t d = 0; d < dims; ++d) {
            classMean[c * dims + d] += frame(k)[d];
            classScale[c * dims + d] += double(frame(k)[d]) * frame(k)[d];
        }
    }
    for (size_t c = 0; c < m_classCount; ++c) {
        for (size_t d = 0; d < dims; ++d) {
            const size_t i = c * dims + d;
            if (classCount[c] <= 0)
                continue;
            classMean[i] /= classCount[c];
            const double deviation
                = std::sqrt(std::max(0.0, classScale[i] / classCount[c] - classMean[i] * classMean[i]));
            classScale[i] = deviation > 1e-9 ? 1.0 / deviation : 0.0;
        }
    }
    // After the mean differences, the log of how far the frames spread
    // about their classes' means: of the last dimension alone, and of the
    // others in kSpreadBands bands, each counted from a few frames at the
    // classes' own spread, so that a window with little voicing is not an
    // extreme.
    constexpr size_t kSpreadBands = 4;
    constexpr double kSpreadPriorFrames = 4;
    const size_t bands = dims > 1 ? std::min(kSpreadBands, dims - 1) : 0;
    m_residualDims = dims + (dims > 0 ? 1 : 0) + bands;
    m_residuals.reserve(m_windows.size());
    for (const auto &[first, end] : m_windows) {
        Embedding residual(m_residualDims, 0.0f);
        size_t used = 0;
        std::vector<double> sum(dims, 0.0);
        std::vector<double> squares(dims, 0.0);
        for (size_t k = first; k < end; ++k) {
            if (m_classes[k] < 0)
                continue;
            const size_t c = size_t(m_classes[k]);
            for (size_t d = 0; d < dims; ++d) {
                const double value = (frame(k)[d] - classMean[c * dims + d]) * classScale[c * dims + d];
                sum[d] += value;
                squares[d] += value * value;
            }
            ++used;
        }
        if (used > 0) {
            for (size_t d = 0; d < dims; ++d)
                residual[d] = float(sum[d] / double(used));
            auto spread = [&](size_t from, size_t to) {
                double total = 0;
                for (size_t d = from; d < to; ++d)
                    total += squares[d];
                const double width = double(to - from);
                return float(
                    std::log((total + kSpreadPriorFrames * width) / ((double(used) + kSpreadPriorFrames) * width)));
            };
            if (dims > 0)
                residual[dims] = spread(dims - 1, dims);
            for (size_t b = 0; b < bands; ++b)
                residual[dims + 1 + b] = spread(b * (dims - 1) / bands, (b + 1) * (dims - 1) / bands);
        }
        m_residuals.push_back(std::move(residual));
    }
    m_withinVoice = withinVoiceFactor({});
    m_withinVoiceMeans = withinVoiceFactor({}, true);
}

std::vector<double> VoiceFrames::withinVoiceFactor(const std::vector<int> &sides, bool meansOnly) const
{
    // A window's residual counts with this many voiced frames.
    constexpr double kMinFrames = 20;
    // The largest differences are left out as changes of speaker.
    constexpr double kSpeakerChanges = 0.2;
    const size_t full = m_residualDims;
    std::vector<std::vector<double>> differences;
    for (size_t w = 0; w < m_windows.size(); ++w) {
        const std::optional<size_t> neighbour = nextNeighbour(m_windows, w);
        if (!neighbour || m_stats[w].count() < kMinFrames || m_stats[*neighbour].count() < kMinFrames)
            continue;
        const size_t next = *neighbour;
        if (!sides.empty() && (sides[w] < 0 || sides[w] != sides[next]))
            continue;
        std::vector<double> difference(full);
        for (size_t d = 0; d < full; ++d)
            difference[d] = double(m_residuals[next][d]) - m_residuals[w][d];
        differences.push_back(std::move(difference));
    }
    // Every dimension of the residuals when there are neighbours enough for
    // them, else the mean differences alone.
    const double pairs = double(differences.size()) * (1.0 - kSpeakerChanges);
    const size_t dims = pairs >= 3.0 * double(full) && !meansOnly ? full : m_dims;
    if (dims == 0 || pairs < 3.0 * double(dims))
        return {};
    for (auto &difference : differences)
        difference.resize(dims);
    // Ranked by their size in units of each dimension's spread.
    std::vector<double> spread(dims, 1e-12);
    for (const auto &difference : differences) {
        for (size_t d = 0; d < dims; ++d)
            spread[d] += difference[d] * difference[d];
    }
    std::vector<std::pair<double, size_t>> sizes;
    sizes.reserve(differences.size());
    for (size_t i = 0; i < differences.size(); ++i) {
        double size = 0;
        for (size_t d = 0; d < dims; ++d)
            size += differences[i][d] * differences[i][d] / spread[d];
        sizes.emplace_back(size, i);
    }
    std::sort(sizes.begin(), sizes.end());
    const size_t kept = size_t(double(sizes.size()) * (1.0 - kSpeakerChanges));
    // The difference of two windows of one voice varies twice as much as one window.
    std::vector<double> covariance(dims * dims, 0.0);
    for (size_t i = 0; i < kept; ++i) {
        const std::vector<double> &difference = differences[sizes[i].second];
        for (size_t a = 0; a < dims; ++a) {
            for (size_t b = 0; b < dims; ++b)
                covariance[a * dims + b] += difference[a] * difference[b] / (2.0 * double(kept));
        }
    }
    for (size_t a = 0; a < dims; ++a)
        covariance[a * dims + a] += 1e-9;
    if (!cholesky(covariance, dims))
        return {};
    return covariance;
}

namespace {

// The squared Mahalanobis distance per dimension of the mean residuals of
// two groups of windows, in units of the spread whose Cholesky factor is given.
double distanceInUnits(const VoiceFrames &voices, const std::vector<size_t> &first, const std::vector<size_t> &second,
                       const std::vector<double> &factor)
{
    // The factor covers the first `dims` dimensions of the residuals.
    const size_t dims = size_t(std::lround(std::sqrt(double(factor.size()))));
    if (factor.empty() || dims * dims != factor.size() || voices.residuals().empty()
        || voices.residuals().front().size() < dims)
        return 0;
    std::vector<double> mean[2] = {std::vector<double>(dims, 0.0), std::vector<double>(dims, 0.0)};
    double count[2] = {0, 0};
    const std::vector<size_t> *groups[2] = {&first, &second};
    for (int g = 0; g < 2; ++g) {
        for (const size_t w : *groups[g]) {
            if (w >= voices.stats().size() || voices.stats()[w].count() <= 0)
                continue;
            for (size_t d = 0; d < dims; ++d)
                mean[g][d] += voices.residuals()[w][d];
            count[g] += 1;
        }
    }
    if (count[0] <= 0 || count[1] <= 0)
        return 0;
    // |L⁻¹·(mean a − mean b)|², by forward substitution.
    std::vector<double> whitened(dims);
    double squared = 0;
    for (size_t a = 0; a < dims; ++a) {
        double value = mean[0][a] / count[0] - mean[1][a] / count[1];
        for (size_t k = 0; k < a; ++k)
            value -= factor[a * dims + k] * whitened[k];
        whitened[a] = value / factor[a * dims + a];
        squared += whitened[a] * whitened[a];
    }
    return squared / double(dims);
}

// Per window of the recording: 0 in the first group, 1 in the second, -1 in neither.
std::vector<int> sidesOfWindows(const VoiceFrames &voices, const std::vector<size_t> &first,
                                const std::vector<size_t> &second)
{
    std::vector<int> sides(voices.windows().size(), -1);
    for (const size_t w : first) {
        if (w < sides.size())
            sides[w] = 0;
    }
    for (const size_t w : second) {
        if (w < sides.size())
            sides[w] = 1;
    }
    return sides;
}

} // namespace

double voiceDistance(const VoiceFrames &voices, const std::vector<size_t> &first, const std::vector<size_t> &second)
{
    return std::max(distanceInUnits(voices, first, second, voices.m_withinVoice),
                    distanceInUnits(voices, first, second, voices.m_withinVoiceMeans));
}

double distanceWithinSides(const VoiceFrames &voices, const std::vector<size_t> &first,
                           const std::vector<size_t> &second)
{
    return distanceInUnits(voices, first, second, voices.withinVoiceFactor(sidesOfWindows(voices, first, second)));
}

double sharedSounds(const VoiceFrames &voices, const std::vector<size_t> &first, const std::vector<size_t> &second)
{
    const size_t classes = voices.soundClasses();
    std::vector<double> share[2] = {std::vector<double>(classes, 0.0), std::vector<double>(classes, 0.0)};
    const std::vector<size_t> *groups[2] = {&first, &second};
    for (int g = 0; g < 2; ++g) {
        double total = 0;
        for (const size_t w : *groups[g]) {
            if (w >= voices.windows().size())
                continue;
            for (size_t k = voices.windows()[w].first; k < voices.windows()[w].second; ++k) {
                if (voices.soundClass(k) >= 0) {
                    share[g][size_t(voices.soundClass(k))] += 1;
                    total += 1;
                }
            }
        }
        if (total <= 0)
            return 0;
        for (double &s : share[g])
            s /= total;
    }
    double shared = 0;
    for (size_t c = 0; c < classes; ++c)
        shared += std::min(share[0][c], share[1][c]);
    return shared;
}

std::optional<double> keptInTurns(const VoiceFrames &voices, const std::vector<size_t> &first,
                                  const std::vector<size_t> &second)
{
    const std::vector<std::pair<size_t, size_t>> &windows = voices.windows();
    const std::vector<int> sides = sidesOfWindows(voices, first, second);
    double pairs = 0;
    double kept = 0;
    double onFirst = 0;
    for (size_t w = 0; w < windows.size(); ++w) {
        const std::optional<size_t> next = sides[w] < 0 ? std::nullopt : nextNeighbour(windows, w);
        if (!next || sides[*next] < 0)
            continue;
        pairs += 1;
        kept += sides[w] == sides[*next] ? 1 : 0;
        onFirst += (sides[w] == 0 ? 0.5 : 0.0) + (sides[*next] == 0 ? 0.5 : 0.0);
    }
    if (pairs < double(kMinNeighbourPairs))
        return std::nullopt;
    const double p = onFirst / pairs;
    const double byChance = p * p + (1 - p) * (1 - p);
    if (byChance >= 1.0)
        return std::nullopt;
    return (kept / pairs - byChance) / (1.0 - byChance);
}

namespace {

// Both distances of a split's halves, its chance level and how it keeps together in time.
void measureSplit(VoiceSplit &split, const VoiceFrames &voices)
{
    if (split.first.empty() || split.second.empty())
        return;
    split.distance = voiceDistance(voices, split.first, split.second);
    split.sideDistance = distanceWithinSides(voices, split.first, split.second);
    split.chance = 1.0 / double(split.first.size()) + 1.0 / double(split.second.size());
    split.inTurns = keptInTurns(voices, split.first, split.second);
    split.sharedSounds = sharedSounds(voices, split.first, split.second);
}

// The two groups as the halves of a split, measured.
VoiceSplit measuredSplit(std::vector<size_t> first, std::vector<size_t> second, const VoiceFrames &voices)
{
    VoiceSplit split;
    split.first = std::move(first);
    split.second = std::move(second);
    measureSplit(split, voices);
    return split;
}

// The windows of both groups, in order.
std::vector<size_t> unionOf(const std::vector<size_t> &first, const std::vector<size_t> &second)
{
    std::vector<size_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    std::sort(both.begin(), both.end());
    return both;
}

// A split of the windows from a first guess: each window then goes to the
// side whose voice model fits it better.
VoiceSplit refinedSplit(const std::vector<size_t> &windows, std::vector<bool> side, const VoiceFrames &voices,
                        const VoiceSplitOptions &options)
{
    const std::vector<FrameStats> &stats = voices.stats();
    for (int round = 0; round < options.refinements; ++round) {
        FrameStats sums[2] = {FrameStats(voices.dims()), FrameStats(voices.dims())};
        for (size_t i = 0; i < windows.size(); ++i)
            sums[side[i]] += stats[windows[i]];
        const auto first = VoiceModel::fit(sums[0]);
        const auto second = VoiceModel::fit(sums[1]);
        if (!first || !second)
            break;
        bool moved = false;
        for (size_t i = 0; i < windows.size(); ++i) {
            const FrameStats &own = stats[windows[i]];
            if (own.count() <= 0)
                continue;
            const bool better = second->meanLogLikelihood(own) > first->meanLogLikelihood(own);
            moved = moved || better != side[i];
            side[i] = better;
        }
        if (!moved)
            break;
    }
    VoiceSplit split;
    for (size_t i = 0; i < windows.size(); ++i)
        (side[i] ? split.second : split.first).push_back(windows[i]);
    measureSplit(split, voices);
    return split;
}

// The voice models of a split's two halves; none when either cannot be fitted.
std::optional<std::pair<VoiceModel, VoiceModel>> halvesModels(const VoiceSplit &split, const VoiceFrames &voices)
{
    const std::vector<FrameStats> &stats = voices.stats();
    FrameStats sums[2] = {FrameStats(voices.dims()), FrameStats(voices.dims())};
    for (const size_t w : split.first)
        sums[0] += stats[w];
    for (const size_t w : split.second)
        sums[1] += stats[w];
    auto first = VoiceModel::fit(sums[0]);
    auto second = VoiceModel::fit(sums[1]);
    if (!first || !second)
        return std::nullopt;
    return std::pair {std::move(*first), std::move(*second)};
}

// The halves of a split laid out again along time: each window's frames
// count for the side whose model fits them better, and a change of side
// between windows that follow each other closely costs `switchCost`, so a
// voice keeps its turn through the windows whose words sound like the other.
VoiceSplit splitAlongTurns(const std::vector<size_t> &windows, const VoiceSplit &split, const VoiceFrames &voices,
                           double switchCost)
{
    const std::vector<FrameStats> &stats = voices.stats();
    const auto models = halvesModels(split, voices);
    if (!models || windows.empty())
        return split;
    const auto &[first, second] = *models;
    const auto &ranges = voices.windows();
    double score[2] = {0, 0};
    std::vector<std::array<bool, 2>> cameFrom(windows.size(), {false, true});
    for (size_t i = 0; i < windows.size(); ++i) {
        if (i > 0) {
            const bool close = ranges[windows[i]].first <= ranges[windows[i - 1]].second + kNeighbourGap;
            const double cost = close ? switchCost : 0.0;
            double next[2];
            for (int k = 0; k < 2; ++k) {
                const double stay = score[k];
                const double change = score[1 - k] - cost;
                next[k] = std::max(stay, change);
                cameFrom[i][size_t(k)] = stay >= change ? bool(k) : bool(1 - k);
            }
            score[0] = next[0];
            score[1] = next[1];
        }
        const FrameStats &own = stats[windows[i]];
        if (own.count() > 0) {
            score[0] += own.count() * first.meanLogLikelihood(own);
            score[1] += own.count() * second.meanLogLikelihood(own);
        }
        const double top = std::max(score[0], score[1]);
        score[0] -= top;
        score[1] -= top;
    }
    std::vector<bool> side(windows.size());
    bool state = score[1] > score[0];
    for (size_t i = windows.size(); i-- > 0;) {
        side[i] = state;
        state = cameFrom[i][state];
    }
    VoiceSplit out;
    for (size_t i = 0; i < windows.size(); ++i)
        (side[i] ? out.second : out.first).push_back(windows[i]);
    measureSplit(out, voices);
    return out;
}

// How far above the bounds a split stands: at least 1 when it holds two
// voices. With `inTurns`, the distance counts for more or less by how the
// halves keep together in time.
double splitStrength(const VoiceSplit &split, const VoiceSplitOptions &options, bool inTurns = true)
{
    auto over = [&](double distance, double factor) {
        return std::min(distance / (factor * options.minDistance),
                        distance / (factor * options.minDistanceOverChance * split.chance));
    };
    double apart = over(split.distance, 1.0);
    if (inTurns && split.inTurns && std::min(split.first.size(), split.second.size()) >= options.minWindowsInTurns) {
        const double span = std::max(1e-3, options.turnsAtBounds - options.turnsOfOneVoice);
        apart
            *= std::clamp((*split.inTurns - options.turnsOfOneVoice) / span, 0.0, std::max(1.0, options.maxTurnsGain));
        // Voices far apart, each saying its sounds in classes of its own.
        if (*split.inTurns >= options.turnsAtBounds)
            apart = std::max(apart, options.maxSharedOfTwoVoices / std::max(1e-3, split.sharedSounds));
    }
    return std::max(apart, over(split.sideDistance, std::max(1.0, options.sideFactor)));
}

bool holdsTwoVoices(const VoiceSplit &split, const VoiceSplitOptions &options)
{
    return splitStrength(split, options) >= 1.0;
}

// Whether groups the clustering held apart stay apart: when they hold two
// voices with or without their turns counted, so that two voices taking
// short turns are never joined.
bool staysApart(const VoiceSplit &split, const VoiceSplitOptions &options)
{
    return std::max(splitStrength(split, options), splitStrength(split, options, false)) >= 1.0;
}

// At most `count` of the windows, evenly spread over them.
std::vector<size_t> evenSample(const std::vector<size_t> &windows, size_t count)
{
    if (windows.size() <= count)
        return windows;
    std::vector<size_t> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.push_back(windows[i * windows.size() / count]);
    return out;
}

// A split judged on a sample, carried to all the windows: each goes to the
// side whose voice model fits it better (windows without voiced frames to
// the first). The distance and chance stay the sample's.
VoiceSplit extendedSplit(const std::vector<size_t> &windows, const VoiceSplit &sampled, const VoiceFrames &voices)
{
    const std::vector<FrameStats> &stats = voices.stats();
    const auto models = halvesModels(sampled, voices);
    if (!models)
        return sampled;
    const auto &[first, second] = *models;
    VoiceSplit split;
    split.chance = sampled.chance;
    split.distance = sampled.distance;
    split.sideDistance = sampled.sideDistance;
    split.inTurns = sampled.inTurns;
    for (const size_t w : windows) {
        const bool toSecond
            = stats[w].count() > 0 && second.meanLogLikelihood(stats[w]) > first.meanLogLikelihood(stats[w]);
        (toSecond ? split.second : split.first).push_back(w);
    }
    return split;
}

// The rows of the given windows.
std::vector<Embedding> selectedRows(const std::vector<size_t> &windows, const std::vector<Embedding> &rows)
{
    std::vector<Embedding> out;
    out.reserve(windows.size());
    for (const size_t w : windows)
        out.push_back(rows[w]);
    return out;
}

// Each window's row averaged with those of the windows of the group just
// before and after it, when they touch it: a turn lasts a few windows, so
// the voice stays while what is said changes, and the mean says less of it.
std::vector<Embedding> overNeighbouringWindows(const std::vector<size_t> &windows, const std::vector<Embedding> &rows,
                                               const std::vector<std::pair<size_t, size_t>> &ranges)
{
    auto touching = [&](size_t earlier, size_t later) {
        return later == earlier + 1 && ranges[later].first <= ranges[earlier].second;
    };
    std::vector<Embedding> out;
    out.reserve(windows.size());
    for (size_t i = 0; i < windows.size(); ++i) {
        Embedding mean = rows[windows[i]];
        float count = 1;
        auto add = [&](size_t other) {
            for (size_t d = 0; d < mean.size() && d < rows[other].size(); ++d)
                mean[d] += rows[other][d];
            count += 1;
        };
        if (i > 0 && touching(windows[i - 1], windows[i]))
            add(windows[i - 1]);
        if (i + 1 < windows.size() && touching(windows[i], windows[i + 1]))
            add(windows[i + 1]);
        for (float &v : mean)
            v /= count;
        out.push_back(std::move(mean));
    }
    return out;
}

} // namespace

std::optional<VoiceSplit> splitInTwo(const std::vector<size_t> &windows, const VoiceFrames &voices,
                                     const std::vector<Embedding> &embeddings, const VoiceSplitOptions &options)
{
    const size_t minWindows = std::max<size_t>(1, options.minWindows);
    if (windows.size() < 2 * minWindows)
        return std::nullopt;
    // A larger group is judged on an even sample of its windows.
    const std::vector<size_t> judged = evenSample(windows, std::max(2 * minWindows, options.maxWindows));
    // Five first guesses: along the windows' voices with what was said
    // taken out, and along their embeddings, each scaled by the spread within
    // a voice, both also over each window averaged with its neighbours (a
    // voice that speaks in turns of a few windows stands out more); and along
    // the voices as they are, for when voices change so often that windows
    // two apart are mostly two voices. The split that stands furthest above
    // the bounds wins.
    struct Guess
    {
        const std::vector<Embedding> *rows;
        bool scaledWithinVoice;
        bool overNeighbours;
    };
    for (const size_t w : judged) {
        if (w >= voices.residuals().size() || w >= embeddings.size() || w >= voices.stats().size()
            || voices.residuals()[w].empty() || embeddings[w].empty())
            return std::nullopt;
    }
    std::optional<VoiceSplit> best;
    for (const Guess guess : {Guess {&voices.residuals(), true, false}, Guess {&embeddings, true, false},
                              Guess {&voices.residuals(), false, false}, Guess {&voices.residuals(), true, true},
                              Guess {&embeddings, true, true}}) {
        const std::vector<Embedding> rowsOf = guess.overNeighbours
            ? overNeighbouringWindows(judged, *guess.rows, voices.windows())
            : selectedRows(judged, *guess.rows);
        std::vector<const Embedding *> rows;
        rows.reserve(judged.size());
        for (const Embedding &row : rowsOf)
            rows.push_back(&row);
        VoiceSplit split
            = refinedSplit(judged, splitAlongMainDirection(rows, guess.scaledWithinVoice), voices, options);
        if (split.first.size() < minWindows || split.second.size() < minWindows)
            continue;
        if (!best || splitStrength(split, options) > splitStrength(*best, options))
            best = std::move(split);
    }
    // When none holds two voices, the best is laid out again along the turns:
    // a voice that speaks in turns keeps its windows together where single
    // windows sound like the other.
    if (best && !holdsTwoVoices(*best, options)) {
        VoiceSplit split = splitAlongTurns(judged, *best, voices, kTurnSwitchCost);
        if (split.first.size() >= minWindows && split.second.size() >= minWindows
            && splitStrength(split, options) > splitStrength(*best, options))
            best = std::move(split);
    }
    if (best && judged.size() < windows.size())
        best = extendedSplit(windows, *best, voices);
    return best;
}

std::vector<int> splitMixedClusters(const std::vector<int> &labels, const VoiceFrames &voices,
                                    const std::vector<Embedding> &embeddings, const VoiceSplitOptions &options)
{
    // No recording holds this many voices told apart by splitting alone.
    constexpr int kMaxClusters = 16;
    std::vector<int> out = labels;
    std::vector<std::vector<size_t>> pending = clusterMembers(labels);
    int clusters = int(pending.size());
    while (!pending.empty() && clusters < kMaxClusters) {
        const std::vector<size_t> group = std::move(pending.back());
        pending.pop_back();
        const auto split = splitInTwo(group, voices, embeddings, options);
        if (!split || !holdsTwoVoices(*split, options))
            continue;
        for (const size_t w : split->second)
            out[w] = clusters;
        ++clusters;
        pending.push_back(split->first);
        pending.push_back(split->second);
    }
    return renumbered(out);
}

std::vector<int> joinSameVoices(const std::vector<int> &labels, const VoiceFrames &voices,
                                const VoiceSplitOptions &options)
{
    std::vector<int> out = renumbered(labels);
    const size_t minWindows = 2 * std::max<size_t>(1, options.minWindows);
    for (;;) {
        const std::vector<std::vector<size_t>> members = clusterMembers(out);
        const int clusters = int(members.size());
        // The pair that lies closest, of those that are one voice.
        double closest = std::numeric_limits<double>::infinity();
        std::pair<int, int> pair {-1, -1};
        for (int a = 0; a < clusters; ++a) {
            for (int b = a + 1; b < clusters; ++b) {
                const std::vector<size_t> &first = members[size_t(a)];
                const std::vector<size_t> &second = members[size_t(b)];
                if (first.size() < minWindows || second.size() < minWindows
                    || sharedSounds(voices, first, second) < options.minSharedSounds)
                    continue;
                const VoiceSplit joined = measuredSplit(first, second, voices);
                if (!staysApart(joined, options) && joined.distance < closest) {
                    closest = joined.distance;
                    pair = {a, b};
                }
            }
        }
        if (pair.first < 0)
            return out;
        for (int &label : out) {
            if (label == pair.second)
                label = pair.first;
        }
        out = renumbered(out);
    }
}

std::vector<int> joinFragments(const std::vector<int> &labels, const VoiceFrames &voices,
                               const VoiceSplitOptions &options)
{
    const size_t minWindows = std::max<size_t>(1, options.minWindows);
    std::vector<int> out = renumbered(labels);
    const std::vector<std::vector<size_t>> members = clusterMembers(out);
    std::optional<size_t> voice;
    for (size_t c = 0; c < members.size(); ++c) {
        if (members[c].size() < 2 * minWindows)
            continue;
        if (voice)
            return out; // more than one voice: a small group may be one more
        voice = c;
    }
    if (!voice)
        return out;
    for (size_t c = 0; c < members.size(); ++c) {
        if (c == *voice || sharedSounds(voices, members[c], members[*voice]) < options.minSharedSounds)
            continue;
        // Split again, starting from where they stand.
        const std::vector<size_t> both = unionOf(members[c], members[*voice]);
        std::vector<bool> side(both.size());
        for (size_t i = 0; i < both.size(); ++i)
            side[i] = out[both[i]] == int(*voice);
        const VoiceSplit split = refinedSplit(both, std::move(side), voices, options);
        if (split.first.size() >= minWindows && split.second.size() >= minWindows && staysApart(split, options))
            continue;
        for (const size_t w : members[c])
            out[w] = int(*voice);
    }
    return renumbered(out);
}

std::vector<int> gatherScatteredVoices(const std::vector<int> &labels, const VoiceFrames &voices,
                                       const std::vector<Embedding> &embeddings, const VoiceSplitOptions &options)
{
    // No recording holds this many voices.
    constexpr int kMaxClusters = 16;
    // The halves gathered stand at most this far towards the bounds of a
    // split: clearly one voice, not merely not shown to be two. Two voices
    // left over by two splits stood at 0.99 of the bounds, one voice's two
    // pieces at 0.23.
    constexpr double kGatheredAlike = 0.5;
    const size_t minWindows = std::max<size_t>(1, options.minWindows);
    std::vector<int> out = renumbered(labels);
    for (;;) {
        const std::vector<std::vector<size_t>> members = clusterMembers(out);
        if (int(members.size()) >= kMaxClusters)
            return out;
        std::vector<std::optional<VoiceSplit>> splits;
        splits.reserve(members.size());
        for (const std::vector<size_t> &group : members)
            splits.push_back(group.size() < 2 * minWindows ? std::nullopt
                                                           : splitInTwo(group, voices, embeddings, options));
        // The gathered halves that stand furthest apart from what each group keeps.
        double strongest = 0;
        std::vector<size_t> gathered;
        for (size_t a = 0; a < members.size(); ++a) {
            for (size_t b = a + 1; b < members.size(); ++b) {
                if (!splits[a] || !splits[b])
                    continue;
                for (int i = 0; i < 2; ++i) {
                    for (int j = 0; j < 2; ++j) {
                        const std::vector<size_t> &fromA = i ? splits[a]->second : splits[a]->first;
                        const std::vector<size_t> &keptA = i ? splits[a]->first : splits[a]->second;
                        const std::vector<size_t> &fromB = j ? splits[b]->second : splits[b]->first;
                        const std::vector<size_t> &keptB = j ? splits[b]->first : splits[b]->second;
                        const VoiceSplit halves = measuredSplit(fromA, fromB, voices);
                        if (std::max(splitStrength(halves, options), splitStrength(halves, options, false))
                            >= kGatheredAlike)
                            continue;
                        std::vector<size_t> both = unionOf(fromA, fromB);
                        double strength = std::numeric_limits<double>::infinity();
                        for (const std::vector<size_t> *kept : {&keptA, &keptB})
                            strength = std::min(strength, splitStrength(measuredSplit(both, *kept, voices), options));
                        if (strength >= 1.0 && strength > strongest) {
                            strongest = strength;
                            gathered = std::move(both);
                        }
                    }
                }
            }
        }
        if (gathered.empty())
            return out;
        const int voice = int(members.size());
        for (const size_t w : gathered)
            out[w] = voice;
        out = renumbered(out);
    }
}

std::vector<int> dissolveScatteredGroups(const std::vector<int> &labels, const VoiceFrames &voices, double minMeanRun,
                                         const VoiceSplitOptions &options)
{
    const size_t minWindows = 2 * std::max<size_t>(1, options.minWindows);
    const std::vector<std::pair<size_t, size_t>> &windows = voices.windows();
    std::vector<int> out = renumbered(labels);
    const std::vector<std::vector<size_t>> members = clusterMembers(out);
    std::vector<bool> scattered(members.size(), false);
    bool anyKept = false;
    for (size_t c = 0; c < members.size(); ++c) {
        size_t stretches = 0;
        for (const size_t w : members[c]) {
            const bool follows = w > 0 && w < windows.size() && out[w - 1] == int(c)
                && windows[w].first <= windows[w - 1].second + kNeighbourGap;
            stretches += follows ? 0 : 1;
        }
        scattered[c] = members[c].size() < minWindows && double(members[c].size()) < minMeanRun * double(stretches);
        anyKept = anyKept || !scattered[c];
    }
    if (!anyKept)
        return out;
    std::vector<int> kept = out;
    for (int &label : kept) {
        if (label >= 0 && scattered[size_t(label)])
            label = -1;
    }
    const std::vector<FrameStats> &stats = voices.stats();
    const std::vector<std::optional<VoiceModel>> models = clusterModels(kept, stats);
    for (size_t w = 0; w < out.size(); ++w) {
        if (out[w] < 0 || !scattered[size_t(out[w])])
            continue;
        // Windows without voiced frames, or with no model to fit, go to the
        // first voice kept.
        int best = -1;
        double bestScore = -std::numeric_limits<double>::infinity();
        for (size_t c = 0; c < members.size(); ++c) {
            if (scattered[c])
                continue;
            const double score = c < models.size() && models[c] && w < stats.size() && stats[w].count() > 0
                ? models[c]->meanLogLikelihood(stats[w])
                : -std::numeric_limits<double>::infinity();
            if (best < 0 || score > bestScore) {
                best = int(c);
                bestScore = score;
            }
        }
        out[w] = best;
    }
    return renumbered(out);
}

std::vector<std::optional<VoiceModel>> clusterModels(const std::vector<int> &labels,
                                                     const std::vector<FrameStats> &stats)
{
    const int clusters = clusterCount(labels);
    const size_t dims = stats.empty() ? 0 : stats.front().dims();
    std::vector<FrameStats> sums(static_cast<size_t>(clusters), FrameStats(dims));
    for (size_t w = 0; w < labels.size() && w < stats.size(); ++w) {
        if (labels[w] >= 0)
            sums[size_t(labels[w])] += stats[w];
    }
    std::vector<std::optional<VoiceModel>> models;
    models.reserve(sums.size());
    for (const FrameStats &sum : sums)
        models.push_back(VoiceModel::fit(sum));
    return models;
}

std::vector<int> reassignWindows(std::vector<int> labels, const std::vector<FrameStats> &stats, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        const std::vector<std::optional<VoiceModel>> models = clusterModels(labels, stats);
        bool moved = false;
        for (size_t w = 0; w < labels.size() && w < stats.size(); ++w) {
            if (stats[w].count() <= 0 || labels[w] < 0 || !models[size_t(labels[w])])
                continue;
            int best = labels[w];
            double bestScore = models[size_t(best)]->meanLogLikelihood(stats[w]);
            for (size_t c = 0; c < models.size(); ++c) {
                if (!models[c])
                    continue;
                const double score = models[c]->meanLogLikelihood(stats[w]);
                if (score > bestScore) {
                    bestScore = score;
                    best = int(c);
                }
            }
            moved = moved || best != labels[w];
            labels[w] = best;
        }
        if (!moved)
            break;
    }
    return renumbered(labels);
}

std::vector<int> resegmentFrames(const std::vector<int> &initial, std::span<const float> frames, size_t dims,
                                 const std::vector<bool> &voiced, const std::vector<std::optional<VoiceModel>> &models,
                                 double switchPenalty, size_t pauseFrames)
{
    const size_t speakers = models.size();
    if (speakers < 2 || speakers > std::numeric_limits<std::uint16_t>::max() || dims == 0
        || std::any_of(models.begin(), models.end(), [](const auto &m) { return !m; }))
        return initial;
    const size_t count = std::min({initial.size(), voiced.size(), frames.size() / dims});
    // The path runs over the voiced speech frames only.
    std::vector<size_t> path;
    for (size_t t = 0; t < count; ++t) {
        if (initial[t] >= 0 && voiced[t])
            path.push_back(t);
    }
    std::vector<int> out = initial;
    if (path.empty())
        return out;
    std::vector<double> score(speakers, -switchPenalty);
    if (size_t(initial[path.front()]) < speakers)
        score[size_t(initial[path.front()])] = 0; // it starts where the votes put it
    std::vector<double> next(speakers);
    std::vector<double> likelihood(speakers);
    std::vector<std::uint16_t> from(path.size() * speakers);
    for (size_t i = 0; i < path.size(); ++i) {
        const size_t t = path[i];
        if (i > 0) {
            size_t quiet = 0;
            for (size_t u = path[i - 1] + 1; u < t; ++u)
                quiet += initial[u] < 0 ? 1 : 0;
            const double penalty = quiet >= pauseFrames ? switchPenalty / 4 : switchPenalty;
            const size_t leader = size_t(std::max_element(score.begin(), score.end()) - score.begin());
            for (size_t k = 0; k < speakers; ++k) {
                const bool stays = k == leader || score[k] >= score[leader] - penalty;
                next[k] = stays ? score[k] : score[leader] - penalty;
                from[i * speakers + k] = std::uint16_t(stays ? k : leader);
            }
            score.swap(next);
        }
        const std::span<const float> frame = frames.subspan(t * dims, dims);
        for (size_t k = 0; k < speakers; ++k)
            likelihood[k] = models[k]->logLikelihood(frame);
        const double best = *std::max_element(likelihood.begin(), likelihood.end());
        for (size_t k = 0; k < speakers; ++k)
            score[k] += std::max(likelihood[k] - best, -kFrameFloor);
        const double top = *std::max_element(score.begin(), score.end());
        for (double &s : score)
            s -= top;
    }
    size_t state = size_t(std::max_element(score.begin(), score.end()) - score.begin());
    for (size_t i = path.size(); i-- > 0;) {
        out[path[i]] = int(state);
        state = from[i * speakers + state];
    }
    // Speech without pitch keeps the speaker of the voiced frame before it
    // (the first voiced frame's, before any).
    int speaker = out[path.front()];
    for (size_t t = 0; t < count; ++t) {
        if (initial[t] < 0)
            continue;
        if (voiced[t])
            speaker = out[t];
        else
            out[t] = speaker;
    }
    return out;
}

} // namespace ph::speech
