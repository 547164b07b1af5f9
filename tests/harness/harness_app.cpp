// The developer application as `parleyhound-developer` starts, but talking to
// the backend a test names: "HARNESS_TEST_BACKEND" for every address and
// "HARNESS_TEST_API" for the REST one (the built-in addresses otherwise).

#include "app/Application.h"
#include "core/AppConfig.h"
#include "harness/DeveloperLaunch.h"

#include <nlohmann/json.hpp>

int main(int argc, char **argv)
{
    nlohmann::json info = nlohmann::json::object();
    if (qEnvironmentVariableIsSet("HARNESS_TEST_BACKEND"))
        info["DEVELOPMENT_BACKEND_URL"] = qgetenv("HARNESS_TEST_BACKEND").toStdString();
    if (qEnvironmentVariableIsSet("HARNESS_TEST_API"))
        info["API_BASE_URL"] = qgetenv("HARNESS_TEST_API").toStdString();
    ph::AppConfig::setInfoDictionary(info);
    return ph::app::run(argc, argv, &ph::harness::developerHooks());
}
