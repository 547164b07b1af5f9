#pragma once

#include "core/APIError.h"
#include "onboarding/CapabilityListModel.h"
#include "onboarding/OnboardingStep.h"
#include "records/BackendServices.h"
#include "records/OnboardingReport.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace ph {
class Clock;
namespace platform {
class UserDefaults;
}
namespace capture {
class PermissionService;
}
} // namespace ph

namespace ph::onboarding {

class ReportPoll;

// The state behind the first-run onboarding: the step showing, the latest
// analysis report, and the operations the step screens call. It resumes a
// returning account where it stopped and polls the report while the backend
// analyses the seller's website. Main thread only.
//
// Every write of the backend's onboarding status is retried (1 s, then 2 s)
// before it counts as failed; a failed write keeps the step where it is and
// says why, so a restart never resumes before what the user did.
class OnboardingState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the onboarding flow")
    Q_PROPERTY(ph::onboarding::OnboardingSteps::OnboardingStep step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(QString stepName READ stepNameText NOTIFY stepChanged)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY reportChanged)
    Q_PROPERTY(QString reportStatus READ reportStatus NOTIFY reportChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY sessionExpiredChanged)
    Q_PROPERTY(bool onboardingCompleted READ onboardingCompleted NOTIFY onboardingCompletedChanged)
    Q_PROPERTY(bool awaitingFullReport READ awaitingFullReport NOTIFY awaitingFullReportChanged)
    Q_PROPERTY(bool cueRevealed READ cueRevealed NOTIFY cueRevealedChanged)
    Q_PROPERTY(bool resumeFailed READ resumeFailed NOTIFY resumeFailedChanged)
    Q_PROPERTY(bool analysisStalled READ analysisStalled NOTIFY analysisStalledChanged)
    Q_PROPERTY(ph::onboarding::CapabilityListModel *capabilities READ capabilities CONSTANT)
public:
    static constexpr char kEnrollmentDoneKey[] = "ph_onboarding_enrollment_done";
    // The voice enrolment step was left on this computer, done or skipped:
    // the account is not asked again here (kept per account, AccountKeys).
    static constexpr char kEnrollmentAskedKey[] = "ph_onboarding_enrollment_asked";
    static constexpr std::chrono::seconds kPollPause {5};
    static constexpr int kMostFetches = 60;
    static constexpr int kFailuresInARow = 5;
    // Pauses before the second and third attempt of a status read or write.
    static constexpr std::array<std::chrono::milliseconds, 2> kRetryPauses {std::chrono::seconds(1),
                                                                            std::chrono::seconds(2)};

    using Done = std::function<void()>;

    // `clock`: Clock::shared() unless given.
    OnboardingState(records::OnboardingService service, capture::PermissionService &permissions,
                    platform::UserDefaults &defaults, Clock *clock = nullptr, QObject *parent = nullptr);
    ~OnboardingState() override;

    OnboardingStep step() const { return m_step; }
    void setStep(OnboardingStep step);
    QString stepNameText() const { return stepName(m_step); }
    const std::optional<records::OnboardingReport> &report() const { return m_report; }
    // The report the screens show: the trusted part while the full report is awaited.
    std::optional<records::OnboardingReport> shownReport() const;
    bool hasReport() const { return m_report.has_value(); }
    QString reportStatus() const;
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool sessionExpired() const { return m_sessionExpired; }
    bool onboardingCompleted() const { return m_onboardingCompleted; }
    bool awaitingFullReport() const { return m_awaitingFullReport; }
    bool cueRevealed() const { return m_cueRevealed; }
    // The status could not be read: the screen offers to try again (resume).
    bool resumeFailed() const { return m_resumeFailed; }
    // The poll gave up (time-out or five failures in a row) and the error
    // says why: the screen offers retryAnalysis.
    bool analysisStalled() const { return m_analysisStalled; }
    CapabilityListModel *capabilities() const { return m_capabilities; }
    // The poll running now, if any (tests).
    bool isPolling() const;

    // Reads the backend's status and report and chooses the step to resume at.
    void resume(Done done);
    Q_INVOKABLE void resume() { resume({}); }
    // Starts the analysis of the website the user typed: trimmed, with
    // "https://" in front unless it names http or https in any letter case.
    void startAnalysis(const QString &url, Done done);
    Q_INVOKABLE void startAnalysis(const QString &url) { startAnalysis(url, {}); }
    // Leaves the permissions step when both permissions are granted.
    Q_INVOKABLE bool skipPermissionsIfGranted();
    Q_INVOKABLE void completeEnrollment(bool markDone);
    void refreshReport(Done done);
    Q_INVOKABLE void refreshReport() { refreshReport({}); }
    void selectProductBuckets(const QList<records::ProductBucket> &buckets, Done done = {});
    void skipProductBuckets(Done done);
    Q_INVOKABLE void skipProductBuckets() { skipProductBuckets({}); }
    void addProductBucket(const QString &name, const std::optional<QString> &description, Done done = {});
    // The who-you-sell-to answers: company types (sent lower-cased as
    // "sell_to_company") and company sizes (sent as "sell_to_company_size").
    void saveWhoYouSellTo(const QStringList &companyTypes, const QStringList &companySizes, Done done);
    Q_INVOKABLE void saveCompanySizes(const QStringList &sizes) { saveWhoYouSellTo({}, sizes, {}); }
    void updateOverview(const QString &overview, Done done);
    Q_INVOKABLE void updateOverview(const QString &overview) { updateOverview(overview, {}); }
    void updateCompetitors(const QStringList &competitors, Done done);
    Q_INVOKABLE void updateCompetitors(const QStringList &competitors) { updateCompetitors(competitors, {}); }
    void finish(Done done);
    Q_INVOKABLE void finish() { finish({}); }
    // Polls again toward the target of the poll that gave up.
    Q_INVOKABLE void retryAnalysis();

    // The website as it is sent: trimmed, scheme kept (in lower case) when it
    // is http or https, else "https://" in front.
    static QString normalizedWebsite(const QString &url);

    // --- For the product buckets step ---
    // addProductBucket, telling whether the backend took the bucket (the
    // report's refresh afterwards may still fail and say so).
    using Outcome = std::function<void(bool succeeded)>;
    void addProductBucketThen(const QString &name, const std::optional<QString> &description, Outcome outcome);
    // The voice enrolment step: the demo cue may show (its subject was heard
    // or taught).
    Q_INVOKABLE void revealCue();
    // Takes `report` as the backend's latest answer, with nothing sent (a
    // step shown over a fixture report).
    void takeReport(const records::OnboardingReport &report) { storeReport(report); }

signals:
    void stepChanged();
    void reportChanged();
    void isLoadingChanged();
    void errorChanged();
    void sessionExpiredChanged();
    void onboardingCompletedChanged();
    void awaitingFullReportChanged();
    void cueRevealedChanged();
    void resumeFailedChanged();
    void analysisStalledChanged();

private:
    friend class ReportPoll;

    using StatusDone = std::function<void(const APIResult<records::OnboardingStatusResponse> &)>;
    void readStatus(int attempt, StatusDone done);
    void writeStatus(const QString &status, int attempt, StatusDone done);
    bool shouldRetry(const APIError &error, int attempt) const;
    void chooseResumeStep(const QString &status);

    void storeReport(const records::OnboardingReport &report);
    // Sends a report update and keeps the report it answers with; a failure
    // is shown as the error.
    void sendReportUpdate(const records::OnboardingReportUpdate &update, Done done);
    // The steps of an operation that shows the running flag: a report update
    // that keeps the report it answers with, and a saved status; each ends
    // the operation on failure (with the error shown) and runs `then` on
    // success. saveStatusThen ends the operation either way.
    void updateReportThen(const records::OnboardingReportUpdate &update, Done done, std::function<void()> then);
    void saveStatusThen(const QString &status, Done done, std::function<void()> then);
    void endOperation(const Done &done, const APIError *failure = nullptr);
    void dumpReport(const records::OnboardingReport &report, const char *label) const;
    void startPoll(OnboardingStep target);
    void cancelPoll();
    void markCompleted();
    void refreshCapabilities();
    bool permissionsGranted() const;
    // The enrolment was done or skipped on this computer.
    bool enrollmentSettled() const;

    void setLoading(bool loading);
    void setError(std::optional<QString> error);
    void setFlag(bool &flag, bool value, void (OnboardingState::*changed)());

    records::OnboardingService m_service;
    capture::PermissionService &m_permissions;
    platform::UserDefaults &m_defaults;
    Clock &m_clock;
    CapabilityListModel *m_capabilities;

    OnboardingStep m_step = OnboardingStep::UrlEntry;
    std::optional<records::OnboardingReport> m_report;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    bool m_sessionExpired = false;
    bool m_onboardingCompleted = false;
    bool m_awaitingFullReport = false;
    bool m_cueRevealed = false;
    bool m_resumeFailed = false;
    bool m_analysisStalled = false;
    // The backend said "completed": only this computer's permissions or
    // enrolment were missing, so leaving those steps ends the onboarding.
    bool m_backendCompleted = false;
    OnboardingStep m_stalledTarget = OnboardingStep::ProductBuckets;
    QPointer<ReportPoll> m_poll;

    // ---- Rival edits of the confirmation step and leaving from the proof step.
    Q_PROPERTY(bool competitorEditsHeld READ competitorEditsHeld NOTIFY competitorEditsChanged)
public:
    static constexpr char kEverCompletedKey[] = "ph_onboarding_ever_completed";

    // Rival edits run one at a time in the order they were made, each on the
    // newest full list (the reply to the edit before it); while the full
    // report is still awaited (its rivals unknown here) they wait for it.
    Q_INVOKABLE void addCompetitor(const QString &name);
    Q_INVOKABLE void removeCompetitor(const QString &name);
    // The rivals as the shown report lists them with the edits not yet
    // answered applied.
    QStringList pendingCompetitors() const;
    qsizetype queuedCompetitorEdits() const { return m_competitorEdits.size(); }
    // Edits wait for the full report.
    bool competitorEditsHeld() const { return m_awaitingFullReport && !m_competitorEdits.isEmpty(); }
    // "Take me in": remembers that this account once finished onboarding and
    // marks the onboarding completed.
    Q_INVOKABLE void leaveOnboarding();

signals:
    void competitorEditsChanged();

private:
    struct CompetitorEdit
    {
        bool add = true;
        QString name;
    };
    static QStringList applyCompetitorEdit(QStringList competitors, const CompetitorEdit &edit);
    void runCompetitorEdits();

    QList<CompetitorEdit> m_competitorEdits;
    bool m_competitorEditRunning = false;
};

} // namespace ph::onboarding
