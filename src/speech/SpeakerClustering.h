#pragma once

// Grouping voice embeddings into speakers: agglomerative clustering on the
// cosine similarity (average linkage) until no two groups are similar
// enough, then folding groups too small to be a speaker into their nearest.

#include <cstddef>
#include <span>
#include <vector>

namespace ph::speech {

using Embedding = std::vector<float>;

double cosineSimilarity(std::span<const float> a, std::span<const float> b);

// Each dimension centred on its mean over all embeddings and scaled to unit
// deviation, so that every feature weighs alike in the cosine.
std::vector<Embedding> standardized(const std::vector<Embedding> &embeddings);

// Cluster numbers 0, 1, ... per embedding, numbered in order of first
// appearance. Two clusters merge while the mean cosine similarity of their
// members is at least `threshold`. The similarities of all pairs are held at
// once: beyond `maxClustered` embeddings (3,000 take 36 MB), an even sample
// of that many is clustered and every other embedding joins the cluster
// whose mean is most similar.
std::vector<int> clusterByCosine(const std::vector<Embedding> &embeddings, double threshold,
                                 size_t maxClustered = 3'000);

// Moves the members of clusters with fewer than `minMembers` members to the
// remaining cluster whose mean embedding is most similar, then renumbers in
// order of first appearance. When no cluster is large enough, the largest stays.
std::vector<int> foldSmallClusters(const std::vector<int> &labels, const std::vector<Embedding> &embeddings,
                                   size_t minMembers);

// Joins, closest pair first, clusters whose mean embeddings are nearer than
// `minDistance` (root mean square of the differences over the dimensions),
// then renumbers in order of first appearance.
std::vector<int> mergeCloseClusters(const std::vector<int> &labels, const std::vector<Embedding> &embeddings,
                                    double minDistance);

// The same clusters numbered 0, 1, ... in order of first appearance.
std::vector<int> renumbered(const std::vector<int> &labels);

// How many clusters the labels number (one past the highest; labels below 0 count for none).
int clusterCount(const std::vector<int> &labels);

// The mean embedding of each cluster, indexed by cluster number.
std::vector<Embedding> clusterCentroids(const std::vector<int> &labels, const std::vector<Embedding> &embeddings);

} // namespace ph::speech
