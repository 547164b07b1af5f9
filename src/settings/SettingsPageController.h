#pragma once

#include "dashboard/AppShell.h"
#include "records/OnboardingReport.h"
#include "settings/SellerProfileModels.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace ph {
class APIError;
class AuthManager;
class SoftwareUpdater;
namespace platform {
class UserDefaults;
}
namespace integrations {
class IntegrationManager;
}
} // namespace ph

namespace ph::settings {

// The settings page's navigation rows: one per pane, with the pane's live
// value ("3 of 17 connected", "Off", ...). Values change in place.
class SettingsRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the settings page")
public:
    enum Role { IconRole = Qt::UserRole + 1, TitleRole, ValueRole, SubPageRole };

    struct Row
    {
        QString icon;
        QString title;
        QString value;
        QString subPage;
    };

    explicit SettingsRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    // The value of the row that opens `subPage`.
    QString valueOf(const QString &subPage) const;
    void setValue(const QString &subPage, const QString &value);

private:
    QList<Row> m_rows;
};

// The settings tab's main page: the signed-in account, the rows that open
// the panes with their live values, the software-update controls, and the
// seller profile with its re-analysis. Each showing of the page loads the
// profile; a profile already shown stays while a reload runs and when it
// fails. A re-analysis outlives the page: it resets the backend's
// onboarding status, then sends this account (and only this one) back to
// onboarding, whose website step is pre-filled; when it fails, the kept
// website is taken back. Main thread only.
class SettingsPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::dashboard::AppShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    // The account.
    Q_PROPERTY(bool hasUserData READ hasUserData NOTIFY identityChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY identityChanged)
    Q_PROPERTY(QString email READ email NOTIFY identityChanged)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY identityChanged)
    Q_PROPERTY(ph::settings::SettingsRowsModel *rows READ rows CONSTANT)
    // The seller profile.
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(bool isLoadingProfile READ isLoadingProfile NOTIFY profileChanged)
    // The sentence of a failed first load; empty otherwise (a missing
    // profile is no failure: the page says there is none yet).
    Q_PROPERTY(QString loadError READ loadError NOTIFY profileChanged)
    Q_PROPERTY(QString companyName READ companyName NOTIFY profileChanged)
    Q_PROPERTY(QString companyUrl READ companyUrl NOTIFY profileChanged)
    Q_PROPERTY(QString companyLetter READ companyLetter NOTIFY profileChanged)
    Q_PROPERTY(double lastRefreshed READ lastRefreshed NOTIFY profileChanged)
    Q_PROPERTY(QString refreshedText READ refreshedText NOTIFY profileChanged)
    Q_PROPERTY(ph::settings::SellerProfile *profile READ profile CONSTANT)
    // The re-analysis.
    Q_PROPERTY(bool isRegenerating READ isRegenerating NOTIFY regeneratingChanged)
    Q_PROPERTY(QString regenerateError READ regenerateError NOTIFY regeneratingChanged)
    Q_PROPERTY(bool showReboardConfirm READ showReboardConfirm NOTIFY showReboardConfirmChanged)
    // Software update.
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY updatesChanged)
    Q_PROPERTY(bool autoCheckForUpdates READ autoCheckForUpdates WRITE setAutoCheckForUpdates NOTIFY updatesChanged)
public:
    static constexpr int kIntegrationCatalogueSize = 17;
    static constexpr char kLastRefreshedKey[] = "sellerProfileLastRefreshed";
    static constexpr char kReboardUrlKey[] = "ph_reboard_company_url";
    static constexpr char kCallTypesKey[] = "selectedCallTypes";
    static constexpr char kMeetingSyncKey[] = "meetingSyncEnabled";

    // The settings and the updater the pages use; the standard settings and
    // SoftwareUpdater::shared() unless set (tests set their own).
    static void setEnvironment(platform::UserDefaults *defaults, SoftwareUpdater *updater);

    explicit SettingsPageController(QObject *parent = nullptr);
    ~SettingsPageController() override;

    dashboard::AppShell *shell() const { return m_shell; }
    void setShell(dashboard::AppShell *shell);

    bool hasUserData() const;
    QString displayName() const;
    QString email() const;
    QString avatarLetter() const { return displayName().left(1).toUpper(); }
    SettingsRowsModel *rows() const { return m_rows.get(); }

    bool hasProfile() const { return m_report.has_value(); }
    bool isLoadingProfile() const { return m_loading != nullptr; }
    QString loadError() const { return m_loadError; }
    QString companyName() const;
    QString companyUrl() const;
    QString companyLetter() const { return companyName().left(1).toUpper(); }
    double lastRefreshed() const;
    QString refreshedText() const;
    // "Updated " and the day of `seconds` (since 1970) in the locale's medium
    // date style; "Not yet refreshed" for 0 or less.
    static QString refreshedLine(double seconds, const QLocale &locale, const QTimeZone &zone);
    SellerProfile *profile() const { return m_profile.get(); }

    bool isRegenerating() const { return m_isRegenerating; }
    QString regenerateError() const { return m_regenerateError; }
    bool showReboardConfirm() const { return m_showReboardConfirm; }

    QString versionText() const { return versionLine(buildVersion()); }
    static QString buildVersion();
    // "Version 1.2.0"; "Version ?" when the build names none.
    static QString versionLine(const QString &version);
    bool canCheckForUpdates() const;
    bool autoCheckForUpdates() const;
    void setAutoCheckForUpdates(bool enabled);
    Q_INVOKABLE void checkForUpdates();

    // The page came on screen: reload the profile and the rows' values.
    Q_INVOKABLE void appeared();
    // The page went away: a running load is dropped (what it showed stays).
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void loadProfile();
    // A row: opens its pane and records it in the history.
    Q_INVOKABLE void openPane(const QString &subPage);
    // "Redo analysis", then the confirmation's two buttons.
    Q_INVOKABLE void askReboard();
    Q_INVOKABLE void cancelReboard();
    Q_INVOKABLE void confirmReboard();

signals:
    void shellChanged();
    void identityChanged();
    void profileChanged();
    void regeneratingChanged();
    void showReboardConfirmChanged();
    void updatesChanged();

private:
    AuthManager *session() const;
    void refreshRows();
    void setRegenerating(bool regenerating, const QString &error);

    QPointer<dashboard::AppShell> m_shell;
    QPointer<AuthManager> m_session;
    std::unique_ptr<SettingsRowsModel> m_rows;
    std::unique_ptr<SellerProfile> m_profile;
    // The application's manager; a page of its own where none was made (tests
    // of the page alone).
    std::unique_ptr<integrations::IntegrationManager> m_ownIntegrations;
    integrations::IntegrationManager *m_integrations = nullptr;
    std::optional<records::OnboardingReport> m_report;
    std::unique_ptr<QObject> m_loading; // the running load's context
    QString m_loadError;
    bool m_isRegenerating = false;
    QString m_regenerateError;
    bool m_showReboardConfirm = false;
    QMetaObject::Connection m_identityConnection;
};

} // namespace ph::settings
