#include "recorderui/PostRecording.h"

namespace ph::recorderui {

namespace {

// Placeholder until the processing lands: nothing is stored.
class NoProcessing : public PostRecordingProcessor
{
public:
    void process(std::shared_ptr<recorder::OrvoRecording>, qint64, Done done) override
    {
        done(PostRecordingOutcome {});
    }
};

} // namespace

std::unique_ptr<PostRecordingProcessor> makePostRecording(std::function<void(const recorder::OrvoSummary &)>)
{
    return std::make_unique<NoProcessing>();
}

} // namespace ph::recorderui
