#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ph::speech {

// A streaming resampler of mono float chunks from a source rate (48 kHz until
// told otherwise) to a fixed target rate. Consecutive chunks form one
// continuous stream: the filter state carries over from call to call, and
// what the filter holds back comes out with the next chunk. A new source rate
// starts a new stream.
//
// convert and setSourceRate run on the owner's audio thread; dropConverter
// may come from another thread (a tear-down) without disturbing a conversion
// in progress.
class STTResampler
{
public:
    explicit STTResampler(double targetRate);
    ~STTResampler();

    void setSourceRate(double rate);
    double sourceRate() const;
    double targetRate() const { return m_targetRate; }

    // The samples at the target rate: empty for an empty input, none when the
    // conversion cannot be done.
    std::optional<std::vector<float>> convert(const float *samples, size_t count);
    std::optional<std::vector<float>> convert(const std::vector<float> &samples)
    {
        return convert(samples.data(), samples.size());
    }

    // Ends the stream: the samples the filter still holds back (some tens of
    // milliseconds), empty when it holds none; none when the conversion
    // fails. The next convert starts a fresh stream.
    std::optional<std::vector<float>> flush();

    // The next convert starts a fresh stream.
    void dropConverter();
    bool hasConverter() const;

private:
    class Converter;
    const double m_targetRate;
    mutable std::mutex m_lock;
    double m_sourceRate = 48'000;
    std::shared_ptr<Converter> m_converter;
};

} // namespace ph::speech
