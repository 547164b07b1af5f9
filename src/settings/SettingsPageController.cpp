#include "settings/SettingsPageController.h"

#include "core/AuthManager.h"
#include "core/CompanyDomain.h"
#include "core/DateFormat.h"
#include "core/NetworkClient.h"
#include "core/SoftwareUpdater.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "dashboard/NavigationHistory.h"
#include "integrations/IntegrationManager.h"
#include "onboarding/AccountKeys.h"
#include "onboarding/Reboard.h"
#include "platform/UserDefaults.h"
#include "records/BackendServices.h"
#include "workmemory/WorkMemoryCapture.h"
#include "workmemory/WorkMemoryCoordinator.h"

#include <QDateTime>
#include <QLocale>
#include <QLoggingCategory>
#include <QTimeZone>

#ifndef PH_APP_VERSION
#define PH_APP_VERSION ""
#endif

namespace ph::settings {
namespace {

Q_LOGGING_CATEGORY(lcSettingsPage, "com.Tarnwick.Mirel.settings.SettingsPageController", QtInfoMsg)

platform::UserDefaults *g_defaults = nullptr;
SoftwareUpdater *g_updater = nullptr;

platform::UserDefaults &defaults()
{
    return g_defaults ? *g_defaults : platform::UserDefaults::standard();
}

SoftwareUpdater &updater()
{
    return g_updater ? *g_updater : SoftwareUpdater::shared();
}

// The profile last shown and whose it is: a page made again (back from a
// pane) shows it at once while its own load runs.
struct ShownProfile
{
    QPointer<AuthManager> session;
    QString account;
    records::OnboardingReport report;
};
std::optional<ShownProfile> &shownProfile()
{
    static std::optional<ShownProfile> shown;
    return shown;
}

const QString kIntegrations = QStringLiteral("integrations");
const QString kWidget = QStringLiteral("widget");
const QString kWorkMemory = QStringLiteral("workmemory");
const QString kOrvo = QStringLiteral("orvo");
const QString kDictation = QStringLiteral("dictation");
const QString kSync = QStringLiteral("sync");

} // namespace

// ---- SettingsRowsModel

SettingsRowsModel::SettingsRowsModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_rows({
          {QStringLiteral("link"), QStringLiteral("Integrations"), {}, kIntegrations},
          {QStringLiteral("mic.fill"), QStringLiteral("Audio devices"), QStringLiteral("Microphone and speaker"),
           kWidget},
          {QStringLiteral("eye"), QStringLiteral("Work memory"), {}, kWorkMemory},
          {QStringLiteral("waveform"), QStringLiteral("Meeting capture"),
           QStringLiteral("Auto-start, summaries, recordings"), kOrvo},
          {QStringLiteral("keyboard.fill"), QStringLiteral("Dictation"),
           QStringLiteral("Hotkey, vocabulary, and engine"), kDictation},
          {QStringLiteral("icloud.and.arrow.up"), QStringLiteral("Meeting sync"), {}, kSync},
      })
{ }

int SettingsRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SettingsRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case IconRole: return row.icon;
    case TitleRole: return row.title;
    case ValueRole: return row.value;
    case SubPageRole: return row.subPage;
    default: return {};
    }
}

QHash<int, QByteArray> SettingsRowsModel::roleNames() const
{
    return {{IconRole, "icon"}, {TitleRole, "title"}, {ValueRole, "value"}, {SubPageRole, "subPage"}};
}

QString SettingsRowsModel::valueOf(const QString &subPage) const
{
    for (const Row &row : m_rows) {
        if (row.subPage == subPage)
            return row.value;
    }
    return {};
}

void SettingsRowsModel::setValue(const QString &subPage, const QString &value)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].subPage != subPage || m_rows[i].value == value)
            continue;
        m_rows[i].value = value;
        const QModelIndex changed = index(int(i));
        emit dataChanged(changed, changed, {ValueRole});
    }
}

// ---- SettingsPageController

void SettingsPageController::setEnvironment(platform::UserDefaults *defaults, SoftwareUpdater *updater)
{
    g_defaults = defaults;
    g_updater = updater;
}

SettingsPageController::SettingsPageController(QObject *parent)
    : QObject(parent)
    , m_rows(std::make_unique<SettingsRowsModel>())
    , m_profile(std::make_unique<SellerProfile>())
{
    m_integrations = integrations::IntegrationManager::shared();
    if (!m_integrations) {
        m_ownIntegrations = std::make_unique<integrations::IntegrationManager>();
        m_integrations = m_ownIntegrations.get();
    }
    connect(m_integrations, &integrations::IntegrationManager::statusesChanged, this,
            &SettingsPageController::refreshRows);
    connect(&defaults(), &platform::UserDefaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kMeetingSyncKey))
            refreshRows();
    });
    // The work memory row follows the capture status while the page shows.
    if (workmemory::WorkMemoryCoordinator *workMemory = workmemory::WorkMemoryCoordinator::shared())
        connect(workMemory, &workmemory::WorkMemoryCoordinator::captureStateChanged, this,
                &SettingsPageController::refreshRows);
    connect(&updater(), &SoftwareUpdater::canCheckForUpdatesChanged, this, &SettingsPageController::updatesChanged);
    connect(&updater(), &SoftwareUpdater::automaticallyChecksForUpdatesChanged, this,
            &SettingsPageController::updatesChanged);
    refreshRows();
}

SettingsPageController::~SettingsPageController() = default;

void SettingsPageController::setShell(dashboard::AppShell *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    m_session = shell ? shell->session() : nullptr;
    disconnect(m_identityConnection);
    if (m_session) {
        m_identityConnection
            = connect(m_session, &AuthManager::userDataChanged, this, &SettingsPageController::identityChanged);
        if (m_ownIntegrations)
            m_integrations->configure(NetworkClient(*m_session));
        const auto &shown = shownProfile();
        if (shown && shown->session == m_session && shown->account == onboarding::AccountKeys::accountOf(*m_session)) {
            m_report = shown->report;
            m_profile->show(m_report, defaults().stringList(QLatin1String(kCallTypesKey)));
            emit profileChanged();
        }
    }
    emit shellChanged();
    emit identityChanged();
}

AuthManager *SettingsPageController::session() const
{
    return m_session;
}

bool SettingsPageController::hasUserData() const
{
    return m_session && m_session->userData().has_value();
}

QString SettingsPageController::displayName() const
{
    if (!hasUserData())
        return QStringLiteral("User");
    const auto &claims = *m_session->userData();
    // A blank claim counts as none.
    if (const auto first = claims.firstName(); first && !first->trimmed().isEmpty())
        return *first;
    if (const auto mail = claims.email(); mail && !mail->trimmed().isEmpty())
        return *mail;
    return QStringLiteral("User");
}

QString SettingsPageController::email() const
{
    return hasUserData() ? m_session->userData()->email().value_or(QString()) : QString();
}

QString SettingsPageController::companyName() const
{
    if (!m_report)
        return {};
    if (m_report->companyName)
        return *m_report->companyName;
    if (m_report->productOrServiceUrl)
        return *m_report->productOrServiceUrl;
    return QStringLiteral("Your Company");
}

QString SettingsPageController::companyUrl() const
{
    return m_report ? m_report->productOrServiceUrl.value_or(QString()) : QString();
}

double SettingsPageController::lastRefreshed() const
{
    return defaults().doubleValue(QLatin1String(kLastRefreshedKey));
}

QString SettingsPageController::refreshedText() const
{
    return refreshedLine(lastRefreshed(), QLocale(), QTimeZone::systemTimeZone());
}

QString SettingsPageController::refreshedLine(double seconds, const QLocale &locale, const QTimeZone &zone)
{
    if (seconds <= 0)
        return QStringLiteral("Not yet refreshed");
    return QStringLiteral("Updated ")
        + formatDate(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000)), "medium", zone, locale,
                     DatePattern::DateStyle);
}

QString SettingsPageController::buildVersion()
{
    return QStringLiteral(PH_APP_VERSION);
}

QString SettingsPageController::versionLine(const QString &version)
{
    const QString trimmed = version.trimmed();
    return QStringLiteral("Version ") + (trimmed.isEmpty() ? QStringLiteral("?") : trimmed);
}

bool SettingsPageController::canCheckForUpdates() const
{
    return updater().canCheckForUpdates();
}

bool SettingsPageController::autoCheckForUpdates() const
{
    return updater().automaticallyChecksForUpdates();
}

void SettingsPageController::setAutoCheckForUpdates(bool enabled)
{
    updater().setAutomaticallyChecksForUpdates(enabled);
}

void SettingsPageController::checkForUpdates()
{
    updater().checkForUpdates();
}

void SettingsPageController::refreshRows()
{
    const int connected = int(m_integrations->connectedProviders().size());
    m_rows->setValue(kIntegrations, QStringLiteral("%1 of %2 connected").arg(connected).arg(kIntegrationCatalogueSize));
    const workmemory::WorkMemoryCoordinator *workMemory = workmemory::WorkMemoryCoordinator::shared();
    m_rows->setValue(kWorkMemory,
                     workMemory ? workMemory->statusText() : workmemory::WorkMemoryCaptureState::off().statusText());
    m_rows->setValue(
        kSync, defaults().boolValue(QLatin1String(kMeetingSyncKey)) ? QStringLiteral("On") : QStringLiteral("Off"));
}

void SettingsPageController::appeared()
{
    refreshRows();
    if (m_session && m_integrations->isConfigured() && m_session->isAuthenticated())
        m_integrations->fetchStatuses();
    loadProfile();
}

void SettingsPageController::disappeared()
{
    if (!m_loading)
        return;
    m_loading.reset();
    emit profileChanged();
}

void SettingsPageController::loadProfile()
{
    // Signed out there is no profile to ask for.
    if (!m_session || !m_session->isAuthenticated())
        return;
    m_loading = std::make_unique<QObject>();
    emit profileChanged();
    const records::OnboardingService service {NetworkClient(*m_session)};
    QObject *context = m_loading.get();
    service.report<
        records::OnboardingReport>(context, [this, context](const APIResult<records::OnboardingReport> &reply) {
        if (m_loading.get() != context)
            return;
        // The context goes once this completion has returned.
        m_loading.release()->deleteLater();
        if (reply) {
            storeSellerCompany(reply.value().productOrServiceUrl, reply.value().companyName, defaults());
            m_report = reply.value();
            if (m_session)
                shownProfile() = ShownProfile {m_session, onboarding::AccountKeys::accountOf(*m_session), *m_report};
            m_loadError.clear();
            defaults().set(QLatin1String(kLastRefreshedKey), double(QDateTime::currentMSecsSinceEpoch()) / 1000);
            m_profile->show(m_report, defaults().stringList(QLatin1String(kCallTypesKey)));
            qCDebug(lcSettingsPage, "Seller profile loaded");
        } else if (!m_report) {
            // A profile already shown stays; with none, a missing one is
            // said as such and any other failure with its sentence.
            const bool missing = reply.error().isHttpError(404);
            m_loadError = missing ? QString() : reply.error().description();
            qCInfo(lcSettingsPage, "Seller profile not loaded (%s)", missing ? "none yet" : "failed");
        } else {
            qCInfo(lcSettingsPage, "Seller profile reload failed; the shown profile stays");
        }
        emit profileChanged();
    });
}

void SettingsPageController::openPane(const QString &subPage)
{
    if (!m_shell)
        return;
    if (!m_shell->dashState()->openSubPage(subPage))
        return;
    dashboard::NavigationEntry entry;
    entry.tab = dashboard::DashboardTab::Settings;
    entry.subPage = subPage;
    m_shell->navHistory()->push(entry);
}

void SettingsPageController::askReboard()
{
    if (m_isRegenerating || m_showReboardConfirm)
        return;
    m_showReboardConfirm = true;
    emit showReboardConfirmChanged();
}

void SettingsPageController::cancelReboard()
{
    if (!m_showReboardConfirm)
        return;
    m_showReboardConfirm = false;
    emit showReboardConfirmChanged();
}

void SettingsPageController::setRegenerating(bool regenerating, const QString &error)
{
    if (m_isRegenerating == regenerating && m_regenerateError == error)
        return;
    m_isRegenerating = regenerating;
    m_regenerateError = error;
    m_profile->setRegenerating(regenerating);
    emit regeneratingChanged();
}

void SettingsPageController::confirmReboard()
{
    cancelReboard();
    if (m_isRegenerating || !m_session)
        return;
    setRegenerating(true, {});

    const std::optional<QString> website = m_report ? m_report->productOrServiceUrl : std::nullopt;
    const bool started = onboarding::Reboard::instance().start(
        *m_session, defaults(), website, this, [this](const std::optional<APIError> &error) {
            setRegenerating(false, error ? error->description() : QString());
        });
    if (!started)
        setRegenerating(false, {});
}

} // namespace ph::settings

#include "moc_SettingsPageController.cpp"
