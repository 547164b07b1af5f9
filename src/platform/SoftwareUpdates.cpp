#include "platform/SoftwareUpdates.h"

#include "platform/UserDefaults.h"

namespace ph::platform {
namespace {

const QString kAutomaticChecks = QStringLiteral("automaticallyChecksForUpdates");

class PackageManagerUpdates final : public SoftwareUpdates
{
public:
    explicit PackageManagerUpdates(UserDefaults &defaults)
        : m_defaults(defaults)
    {
        m_defaults.registerDefaults({{kAutomaticChecks, true}});
    }

    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override { }
    bool automaticallyChecksForUpdates() const override { return m_defaults.boolValue(kAutomaticChecks); }
    void setAutomaticallyChecksForUpdates(bool enabled) override { m_defaults.set(kAutomaticChecks, enabled); }

private:
    UserDefaults &m_defaults;
};

} // namespace

std::unique_ptr<SoftwareUpdates> SoftwareUpdates::packageManager(UserDefaults &defaults)
{
    return std::make_unique<PackageManagerUpdates>(defaults);
}

std::unique_ptr<MemorySoftwareUpdates> SoftwareUpdates::memory()
{
    return std::make_unique<MemorySoftwareUpdates>();
}

} // namespace ph::platform
