#include "harness/preview/WorkMemoryFixture.h"

#include "core/Clock.h"
#include "harness/Env.h"
#include "platform/UserDefaults.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SecretRedactor.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemoryCapturePipeline.h"
#include "workmemory/WorkMemoryCoordinator.h"
#include "workmemory/WorkMemoryExclusion.h"
#include "workmemory/WorkMemoryRecord.h"
#include "workmemory/WorkMemoryTrigger.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QUuid>

#include <atomic>

namespace ph::harness {

Q_LOGGING_CATEGORY(lcWorkMemoryFixture, "com.Tarnwick.Mirel.harness.WorkMemoryFixture", QtInfoMsg)

namespace {

using namespace std::chrono_literals;
using workmemory::WorkMemoryRecord;

// 0: the system is asked; 1: trusted; 2: not trusted.
std::atomic<int> g_trust {0};

// Every text the fixture holds reads as text in an accessibility tree.
const QString kTextRole = QStringLiteral("label");

constexpr std::chrono::seconds kPasswordManagerRefusalAge {800};
constexpr std::chrono::seconds kLoadingRefusalAge {120};
constexpr qint64 kNodesPerLine = 40;
constexpr qint64 kSessionCaptured = 3;
constexpr qint64 kSessionRefused = 3;

void forceTrust(std::optional<bool> trusted)
{
    g_trust = trusted ? (*trusted ? 1 : 2) : 0;
    static const bool installed = [] {
        // Only while the preview is on: a later launch without it asks the desktop.
        workmemory::WorkMemoryCoordinator::setPermissionOverride([]() -> std::optional<bool> {
            return Env::isPreviewEnabled() ? WorkMemoryFixture::trustOverride() : std::nullopt;
        });
        return true;
    }();
    Q_UNUSED(installed)
}

// The capture as work memory would have stored it, or none when the rules
// refuse it (nothing is logged for a refused capture).
std::optional<WorkMemoryRecord> admit(const WorkMemoryFixture::Capture &capture, const QDateTime &now,
                                      const workmemory::DomainCategoryIndex &domains)
{
    if (workmemory::exclusionForBundleId(capture.bundleId))
        return std::nullopt;
    if (capture.domain) {
        if (const std::optional<QString> host = workmemory::normalizedHost(*capture.domain)) {
            if (!domains.isLoaded())
                return std::nullopt;
            const std::optional<workmemory::DomainCategory> category = domains.category(*host);
            if (category && workmemory::CapturePolicy::shared().blockedDomainCategories.contains(*category))
                return std::nullopt;
        }
    }
    QList<workmemory::CapturedNode> nodes;
    for (const QString &line : capture.lines)
        nodes.append({kTextRole, std::nullopt, line});
    const workmemory::RedactedText flat = workmemory::flattenCapturedNodes(nodes);
    const workmemory::RedactedText text = workmemory::redactSecrets(flat.text);
    const workmemory::RedactedText title = workmemory::redactSecrets(capture.windowTitle);

    WorkMemoryRecord record;
    record.id = QUuid::createUuid();
    record.capturedAt = now.addSecs(-capture.age.count());
    record.bundleId = capture.bundleId;
    record.appName = capture.appName;
    record.windowTitle = title.text;
    record.domain = capture.domain;
    record.text = text.text;
    record.redactions = workmemory::mergeRedactionRecords({flat.redactions, text.redactions, title.redactions});
    record.nodes = kNodesPerLine * capture.lines.size();
    record.trigger = workmemory::WorkMemoryTrigger::fireText(workmemory::WorkMemoryTrigger::Fire::Quiet);
    record.contentHash = workmemory::sha256Hex(record.text);
    record.representedCount = 1;
    return record;
}

} // namespace

const QList<WorkMemoryFixture::Capture> &WorkMemoryFixture::captures()
{
    // A CRM page in the browser, a chat channel and a terminal holding
    // secrets (the terminal is never read). The people, companies and
    // secrets are made up; the secrets are obviously fake.
    static const QList<Capture> list {
        {QStringLiteral("google-chrome"),
         QStringLiteral("Google Chrome"),
         QStringLiteral("Harborview | Salesforce"),
         QStringLiteral("harborview.my.salesforce.com"),
         {QStringLiteral("Account  Harborview Group"), QStringLiteral("Owner  Dana Whitfield"),
          QStringLiteral("Stage  Negotiation"), QStringLiteral("Amount  240,000"),
          QStringLiteral("Next step  Send the security review by Thursday"),
          QStringLiteral("Contact  Priya Raman, VP Operations, priya.raman@harborview.example")},
         240s},
        {QStringLiteral("slack"),
         QStringLiteral("Slack"),
         QStringLiteral("harborview-deal (Channel) - Parleyhound"),
         std::nullopt,
         {QStringLiteral("Priya Raman: Can you commit to a March migration window for all twelve clinics?"),
          QStringLiteral("Legal wants the MSA redlines back before they will schedule the call.")},
         1500s},
        {QStringLiteral("org.gnome.Terminal"),
         QStringLiteral("Terminal"),
         QStringLiteral("dana - agent session"),
         std::nullopt,
         {QStringLiteral("$ agent run --api-key sk-FAKE0000000000000000000000000 --task triage"),
          QStringLiteral("  loaded 56 secrets from shared-agent-runtime"),
          QStringLiteral("$ curl -H \"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJGQUtFIn0.RkFLRS1GQUtF\" "
                         "https://agent.example.invalid/v1/runs"),
          QStringLiteral("  200 OK")},
         3900s},
    };
    return list;
}

const QList<WorkMemoryFixture::RefusalCandidate> &WorkMemoryFixture::refusalCandidates()
{
    static const QList<RefusalCandidate> list {
        {QStringLiteral("1password"), QStringLiteral("1Password")},
        {QStringLiteral("parleyhound"), QStringLiteral("Parleyhound")},
    };
    return list;
}

bool WorkMemoryFixture::isRequested()
{
    return Env::isPreviewEnabled() && Env::fixtureRoute().endsWith(QLatin1String("-workmemory"));
}

QString WorkMemoryFixture::newStoreRoot()
{
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("ph-workmemory-fixture-")
                  + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

std::optional<bool> WorkMemoryFixture::trustOverride()
{
    switch (g_trust.load()) {
    case 1: return true;
    case 2: return false;
    default: return std::nullopt;
    }
}

std::optional<QString> WorkMemoryFixture::installIfRequested()
{
    if (!isRequested())
        return std::nullopt;
    // Every store resolved from here on lies under the new folder: the
    // user's captures, meetings and threads are neither read nor written.
    const QString root = newStoreRoot();
    qputenv("PH_UITEST_STORE_ROOT", QFile::encodeName(root));
    Target target;
    target.coordinator = workmemory::WorkMemoryCoordinator::shared();
    const QList<WorkMemoryRecord> stored = fill(target, Env::text("PH_SURFACE_PREVIEW_WM"));
    qCInfo(lcWorkMemoryFixture, "Work memory fixture: %lld captures stored", static_cast<long long>(stored.size()));
    return root;
}

QList<WorkMemoryRecord> WorkMemoryFixture::fill(const Target &target, const QString &captureState)
{
    workmemory::WorkMemoryCoordinator *coordinator = target.coordinator;
    workmemory::LocalWorkMemoryStore &store = target.store
        ? *target.store
        : (coordinator ? coordinator->store() : workmemory::LocalWorkMemoryStore::shared());
    const workmemory::DomainCategoryIndex &domains
        = target.domains ? *target.domains : workmemory::DomainCategoryIndex::shared();
    // Record times are whole seconds, as the record files keep them.
    QDateTime now = (target.clock ? *target.clock : Clock::shared()).now().toUTC();
    now.setMSecsSinceEpoch(now.toMSecsSinceEpoch() / 1000 * 1000);

    QList<WorkMemoryRecord> stored;
    for (const Capture &capture : captures()) {
        std::optional<WorkMemoryRecord> record = admit(capture, now, domains);
        if (!record)
            continue;
        // What the store cannot write is its own affair; the next capture goes on.
        if (!store.write(*record))
            continue;
        const QList<workmemory::WorkMemoryVectorIndex::Row> rows
            = target.embed ? target.embed(*record) : workmemory::WorkMemoryEmbedding::shared().embedRecord(*record);
        store.appendVectors(rows, record->capturedAt);
        stored.append(*record);
    }

    if (coordinator) {
        for (const RefusalCandidate &candidate : refusalCandidates()) {
            if (const std::optional<workmemory::ExclusionReason> reason
                = workmemory::exclusionForBundleId(candidate.bundleId))
                coordinator->logRefusal(now.addSecs(-kPasswordManagerRefusalAge.count()), candidate.appName,
                                        reason->explanation());
        }
        coordinator->logRefusal(now.addSecs(-kLoadingRefusalAge.count()), QStringLiteral("Google Chrome"),
                                workmemory::kPageStillLoading);
    }

    // On for this process only: the user's settings file is not written.
    platform::UserDefaults &defaults = target.defaults ? *target.defaults : platform::UserDefaults::standard();
    defaults.setVolatileOverlay({{QStringLiteral("workMemoryEnabled"), true}});

    if (coordinator) {
        coordinator->setSessionCounts(kSessionCaptured, kSessionRefused);
        if (captureState == QLatin1String("needspermission")) {
            forceTrust(false);
        } else {
            forceTrust(true);
            if (captureState == QLatin1String("paused"))
                coordinator->pauseCapture(workmemory::WorkMemoryPause::Duration::FiveMinutes);
            else if (captureState == QLatin1String("paused-relaunch"))
                coordinator->pauseCapture(workmemory::WorkMemoryPause::Duration::UntilRelaunch);
        }
        // The state may have changed with the trust alone.
        emit coordinator->captureStateChanged();
    }
    return stored;
}

} // namespace ph::harness
