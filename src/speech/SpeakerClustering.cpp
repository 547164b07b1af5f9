/*
 * Embeddings are grouped by similarity into integer labels, one per embedding, in the same order
 * as the input. clusterByCosine makes the first grouping; foldSmallClusters and mergeCloseClusters
 * each take labels with their embeddings and return a coarser grouping. Labels double as indexes
 * into the result of clusterCentroids, so they must not be negative, and renumbered keeps them
 * dense from 0. Nothing is kept between calls.
 */
#include "speech/SpeakerClustering.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace ph::speech {

// Only the dimensions both vectors have are compared, and an empty or all-zero vector gives 0
// instead of a division by zero. For (3, 4) and (4, 3) the result is 24 / 25 = 0.96.
double cosineSimilarity(std::span<const float> a, std::span<const float> b)
{
    const size_t n = std::min(a.size(), b.size());
    double dot = 0;
    double aa = 0;
    double bb = 0;
    for (size_t i = 0; i < n; ++i) {
        dot += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    if (aa <= 0 || bb <= 0)
        return 0;
    return dot / std::sqrt(aa * bb);
}

// Shifts and scales each dimension to mean 0 and deviation 1 over the whole set. Values 1 and 3
// have mean 2 and mean square 5, so the deviation is √(5 - 4) = 1 and they become -1 and 1. The
// first embedding sets the number of dimensions: longer ones are cut, and missing values of
// shorter ones come out as 0.
std::vector<Embedding> standardized(const std::vector<Embedding> &embeddings)
{
    if (embeddings.empty())
        return {};
    const size_t dims = embeddings.front().size();
    std::vector<double> mean(dims);
    std::vector<double> squares(dims);
    for (const Embedding &e : embeddings) {
        for (size_t d = 0; d < dims && d < e.size(); ++d) {
            mean[d] += e[d];
            squares[d] += double(e[d]) * e[d];
        }
    }
    const double count = double(embeddings.size());
    std::vector<double> scale(dims);
    for (size_t d = 0; d < dims; ++d) {
        mean[d] /= count;
        // Rounding can push the variance of a nearly constant dimension just below zero, and its
        // root would be NaN.
        const double deviation = std::sqrt(std::max(0.0, squares[d] / count - mean[d] * mean[d]));
        // A constant dimension is scaled to 0, so that its rounding noise is not blown up.
        scale[d] = deviation > 1e-9 ? 1.0 / deviation : 0.0;
    }
    std::vector<Embedding> out;
    out.reserve(embeddings.size());
    for (const Embedding &e : embeddings) {
        Embedding z(dims);
        for (size_t d = 0; d < dims && d < e.size(); ++d)
            z[d] = float((e[d] - mean[d]) * scale[d]);
        out.push_back(std::move(z));
    }
    return out;
}

std::vector<int> renumbered(const std::vector<int> &labels)
{
    std::map<int, int> numbers;
    std::vector<int> out;
    out.reserve(labels.size());
    for (const int label : labels) {
        // The size is read before the insertion, so a new label gets the next free number and a
        // known one keeps its own: 7, 2, 7, 5 becomes 0, 1, 0, 2.
        const auto [it, added] = numbers.try_emplace(label, int(numbers.size()));
        out.push_back(it->second);
    }
    return out;
}

namespace {

// Starts with one cluster per embedding and keeps joining the closest pair until that pair is
// farther apart than the threshold allows. The matrix grows with the square of the input: 2,000
// embeddings take 4 million floats, or 16 MB.
std::vector<int> clusterAll(const std::vector<Embedding> &embeddings, double threshold)
{
    const size_t n = embeddings.size();
    if (n == 0)
        return {};
    // Distances (1 - cosine) in a full matrix; merged rows are updated with
    // the average-linkage rule, and each row remembers its nearest row.
    std::vector<float> distance(n * n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const float d = float(1.0 - cosineSimilarity(embeddings[i], embeddings[j]));
            distance[i * n + j] = d;
            distance[j * n + i] = d;
        }
    }
    std::vector<size_t> size(n, 1);
    std::vector<bool> active(n, true);
    // The index n means no neighbour, and goes with an infinite distance.
    std::vector<size_t> nearest(n, n);
    std::vector<float> nearestDistance(n, std::numeric_limits<float>::infinity());
    auto findNearest = [&](size_t i) {
        nearest[i] = n;
        nearestDistance[i] = std::numeric_limits<float>::infinity();
        const float *row = distance.data() + i * n;
        for (size_t j = 0; j < n; ++j) {
            if (j != i && active[j] && row[j] < nearestDistance[i]) {
                nearestDistance[i] = row[j];
                nearest[i] = j;
            }
        }
    };
    for (size_t i = 0; i < n; ++i)
        findNearest(i);

    std::vector<size_t> parent(n);
    for (size_t i = 0; i < n; ++i)
        parent[i] = i;
    // A threshold of 0.7 gives a limit of about 0.3; a pair exactly at the limit is still joined.
    const float limit = float(1.0 - threshold);
    for (size_t merges = 0; merges + 1 < n; ++merges) {
        size_t a = n;
        float best = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < n; ++i) {
            if (active[i] && nearestDistance[i] < best) {
                best = nearestDistance[i];
                a = i;
            }
        }
        if (a == n || best > limit)
            break;
        const size_t b = nearest[a];
        // b joins a.
        const double wa = double(size[a]);
        const double wb = double(size[b]);
        for (size_t k = 0; k < n; ++k) {
            if (!active[k] || k == a || k == b)
                continue;
            // Weighted by cluster size: with a of size 2 at distance 0.2 and b of size 1 at 0.5,
            // the joined cluster lies at (0.4 + 0.5) / 3 = 0.3. Both halves of the matrix are
            // written because findNearest reads whole rows.
            const float d = float((wa * distance[a * n + k] + wb * distance[b * n + k]) / (wa + wb));
            distance[a * n + k] = d;
            distance[k * n + a] = d;
        }
        size[a] += size[b];
        active[b] = false;
        parent[b] = a;
        for (size_t k = 0; k < n; ++k) {
            if (!active[k])
                continue;
            // Rows that remembered a or b hold an outdated distance, or a row no longer active,
            // and must search again; for the others only the distance to a has changed.
            if (k == a || nearest[k] == a || nearest[k] == b) {
                findNearest(k);
            } else if (distance[k * n + a] < nearestDistance[k]) {
                nearestDistance[k] = distance[k * n + a];
                nearest[k] = a;
            }
        }
    }
    std::vector<int> labels(n);
    for (size_t i = 0; i < n; ++i) {
        size_t root = i;
        // Joins can chain: if 3 joined 1 and 1 later joined 0, the walk from 3 ends at 0, the row
        // that is its own parent.
        while (parent[root] != root)
            root = parent[root];
        labels[i] = int(root);
    }
    return renumbered(labels);
}

} // namespace

// Up to maxClustered embeddings are clustered in full. Beyond that a sample is clustered, and then
// every embedding, sampled or not, goes to the most similar centroid. The threshold shapes the
// sample's clusters only: an embedding unlike all of them still joins the nearest and starts no
// cluster of its own.
std::vector<int> clusterByCosine(const std::vector<Embedding> &embeddings, double threshold, size_t maxClustered)
{
    const size_t n = embeddings.size();
    if (n <= std::max<size_t>(1, maxClustered))
        return clusterAll(embeddings, threshold);
    std::vector<Embedding> sample;
    sample.reserve(maxClustered);
    // Spreads the sample evenly over the input: 4 out of 10 takes the indexes 0, 2, 5 and 7.
    for (size_t k = 0; k < maxClustered; ++k)
        sample.push_back(embeddings[k * n / maxClustered]);
    const std::vector<Embedding> centroids = clusterCentroids(clusterAll(sample, threshold), sample);
    std::vector<int> labels(n);
    for (size_t i = 0; i < n; ++i) {
        // Lower than any cosine, so the first centroid replaces it even when it points the
        // opposite way.
        double best = -2;
        for (size_t c = 0; c < centroids.size(); ++c) {
            const double similarity = cosineSimilarity(embeddings[i], centroids[c]);
            if (similarity > best) {
                best = similarity;
                labels[i] = int(c);
            }
        }
    }
    return renumbered(labels);
}

int clusterCount(const std::vector<int> &labels)
{
    int count = 0;
    // This is the highest label plus one, so a gap in the numbering is counted too; no labels give
    // 0.
    for (const int label : labels)
        count = std::max(count, label + 1);
    return count;
}

std::vector<Embedding> clusterCentroids(const std::vector<int> &labels, const std::vector<Embedding> &embeddings)
{
    const int count = clusterCount(labels);
    std::vector<Embedding> centroids(static_cast<size_t>(count));
    std::vector<size_t> members(static_cast<size_t>(count));
    for (size_t i = 0; i < labels.size() && i < embeddings.size(); ++i) {
        Embedding &c = centroids[size_t(labels[i])];
        // The first member sets the centroid's dimensions; a label without members keeps an empty
        // centroid.
        if (c.empty())
            c.assign(embeddings[i].size(), 0.0f);
        for (size_t d = 0; d < c.size() && d < embeddings[i].size(); ++d)
            c[d] += embeddings[i][d];
        ++members[size_t(labels[i])];
    }
    for (size_t k = 0; k < centroids.size(); ++k) {
        for (float &v : centroids[k])
            v /= float(std::max<size_t>(1, members[k]));
    }
    return centroids;
}

// Members of a cluster below minMembers are moved one by one, each to the kept cluster whose
// centroid is most similar, so a small cluster may be split among several. There must be an
// embedding for each label.
std::vector<int> foldSmallClusters(const std::vector<int> &labels, const std::vector<Embedding> &embeddings,
                                   size_t minMembers)
{
    if (labels.empty())
        return {};
    std::map<int, size_t> members;
    for (const int label : labels)
        ++members[label];
    std::vector<int> kept;
    for (const auto &[label, count] : members) {
        if (count >= minMembers)
            kept.push_back(label);
    }
    // When no cluster is big enough the largest is kept, the lowest label on a tie, and everything
    // else folds into it.
    if (kept.empty()) {
        const auto largest = std::max_element(members.begin(), members.end(),
                                              [](const auto &a, const auto &b) { return a.second < b.second; });
        kept.push_back(largest->first);
    }
    // Computed once from the labels as given, so moved members do not shift the centroids and the
    // order of the moves does not matter.
    const std::vector<Embedding> centroids = clusterCentroids(labels, embeddings);
    std::vector<int> out = labels;
    for (size_t i = 0; i < out.size(); ++i) {
        if (std::find(kept.begin(), kept.end(), out[i]) != kept.end())
            continue;
        int best = kept.front();
        double bestSimilarity = -2;
        for (const int k : kept) {
            const double similarity = cosineSimilarity(embeddings[i], centroids[size_t(k)]);
            if (similarity > bestSimilarity) {
                bestSimilarity = similarity;
                best = k;
            }
        }
        out[i] = best;
    }
    return renumbered(out);
}

// Joins the closest pair of centroids, round after round, while it lies nearer than minDistance.
// The measure is the root mean square difference per dimension, not the cosine: differences of 3
// and 4 in two dimensions give √(25 / 2), about 3.54.
std::vector<int> mergeCloseClusters(const std::vector<int> &labels, const std::vector<Embedding> &embeddings,
                                    double minDistance)
{
    std::vector<int> out = labels;
    for (;;) {
        // A join moves the centroid, so the centroids are computed anew each round.
        const std::vector<Embedding> centroids = clusterCentroids(out, embeddings);
        // Serves as the bound as well: a pair exactly minDistance apart stays separate.
        double best = minDistance;
        size_t a = 0;
        size_t b = 0;
        for (size_t i = 0; i < centroids.size(); ++i) {
            for (size_t j = i + 1; j < centroids.size(); ++j) {
                const size_t dims = std::min(centroids[i].size(), centroids[j].size());
                if (dims == 0)
                    continue;
                double sum = 0;
                for (size_t d = 0; d < dims; ++d)
                    sum += std::pow(double(centroids[i][d]) - centroids[j][d], 2);
                const double distance = std::sqrt(sum / double(dims));
                if (distance < best) {
                    best = distance;
                    a = i;
                    b = j;
                }
            }
        }
        // Both are still 0 when no pair came close enough, since a pair that was found has b above
        // a.
        if (a == b)
            return renumbered(out);
        for (int &label : out) {
            if (label == int(b))
                label = int(a);
        }
        // Closes the gap left by b, so the labels index the next round's centroids without an
        // empty one.
        out = renumbered(out);
    }
}

} // namespace ph::speech
