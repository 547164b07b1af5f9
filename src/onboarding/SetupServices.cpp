#include "onboarding/SetupServices.h"

#include "capture/AudioCaptureService.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoEnrollmentRecorder.h"
#include "recorder/OrvoStores.h"

namespace ph::onboarding {

SetupServices &SetupServices::current()
{
    static SetupServices services;
    return services;
}

void SetupServices::install(SetupServices services)
{
    current() = std::move(services);
}

platform::audio::AudioServer &SetupServices::audioServer() const
{
    return server ? *server : platform::audio::AudioServer::shared();
}

platform::UserDefaults &SetupServices::settings() const
{
    return defaults ? *defaults : platform::UserDefaults::standard();
}

recorder::OrvoDictionaryStore &SetupServices::dictionaryStore() const
{
    return dictionary ? *dictionary : recorder::OrvoDictionaryStore::shared();
}

std::unique_ptr<recorder::OrvoEnrollmentRecorder> SetupServices::recorder() const
{
    if (makeRecorder)
        return makeRecorder();
    return std::make_unique<recorder::OrvoEnrollmentRecorder>();
}

std::unique_ptr<capture::AudioCaptureService> SetupServices::microphoneCapture() const
{
    return std::make_unique<capture::AudioCaptureService>(false, false, audioServer(), settings());
}

} // namespace ph::onboarding
