/*
 * Moves the onboarding from step to step, keeping the latest report and the backend's status in
 * line with the step shown. A user's operation turns loading on, clears the error, sends its
 * requests and moves the step once the status is saved; endOperation closes it on success and
 * failure alike. A ReportPoll runs beside these operations and writes into the same report, step
 * and error. Reports from the backend pass through storeReport, which also updates the defaults
 * and the capabilities. Rival edits wait in a queue, are sent one at a time and are held back
 * while the full report is awaited.
 */
#include "onboarding/OnboardingState.h"
#include "onboarding/SellerVocabulary.h"

#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "core/CompanyDomain.h"
#include "platform/UserDefaults.h"

#include <QLoggingCategory>

namespace ph::onboarding {

Q_LOGGING_CATEGORY(lcOnboardingState, "com.Tarnwick.Mirel.onboarding.OnboardingState", QtInfoMsg)

namespace {

// Serves two vocabularies: the status of a report and the status of the onboarding itself.
const QString kCompleted = QStringLiteral("completed");
const QString kFailed = QStringLiteral("failed");

QString statusText(const std::optional<records::OnboardingReport> &report)
{
    return report && report->status ? *report->status : QStringLiteral("nil");
}

} // namespace

// One run of the report poll: fetches the report at once, then every 5 s while
// it is still being built, until it is completed or failed, the session ends,
// or the run gives up (60 fetches, or five failures in a row). Giving up never
// moves the step: the state says why and offers to poll again.
class ReportPoll : public QObject
{
public:
    // A child of the state, so it cannot outlive the object its reference names.
    ReportPoll(OnboardingState &state, OnboardingStep target)
        : QObject(&state)
        , m_state(state)
        , m_target(target)
        , m_pause(state.m_clock.createTimer())
    {
        // The pause is started anew after a handled reply, so the 5 s count from the reply and two
        // fetches of one run do not overlap.
        m_pause->setSingleShot(true);
        connect(m_pause.get(), &Timer::timeout, this, &ReportPoll::check);
    }

    void start() { check(); }

    // Takes effect at the run's next check; a reply on its way is still handled.
    void cancel()
    {
        m_cancelled = true;
        // A running pause means that no fetch is out, so the run can end here. Otherwise the flag
        // is left for handle to find when the reply comes.
        if (m_pause->isActive()) {
            m_pause->stop();
            end();
        }
    }

    bool isRunning() const { return !m_ended; }

private:
    void end()
    {
        // deleteLater waits for the event loop, so the flag is what makes isRunning false at once.
        m_ended = true;
        deleteLater();
    }

    void check()
    {
        if (m_cancelled)
            return end();
        // Failed fetches count too. The 60th fetch still goes out and the check after it gives up:
        // without failures that is 60 pauses of 5 s, five minutes plus the time of the replies.
        if (m_fetches >= OnboardingState::kMostFetches) {
            qCCritical(lcOnboardingState, "Poll timed out — staying on %s", qUtf8Printable(stepName(m_state.m_step)));
            giveUp(QStringLiteral("The analysis is taking longer than usual. Retry to keep waiting."));
            return;
        }
        ++m_fetches;
        m_state.m_service.report<records::OnboardingReport>(
            this, [this](const APIResult<records::OnboardingReport> &reply) { handle(reply); });
    }

    void handle(const APIResult<records::OnboardingReport> &reply)
    {
        if (reply) {
            // Failures must follow each other directly to end the run: four failures, one good
            // reply and four more failures keep it going.
            m_failures = 0;
            m_state.storeReport(reply.value());
            qCInfo(lcOnboardingState, "Poll #%d: status=%s", m_fetches, qUtf8Printable(statusText(m_state.m_report)));
            const QString status = reply.value().status.value_or(QString());
            // The final statuses are looked at before the cancelled flag, so a reply that was on
            // its way when the run was cancelled still takes effect.
            if (status == kCompleted) {
                advance();
                return end();
            }
            if (status == kFailed) {
                // The error comes before the step, so the website screen finds the message when it
                // appears.
                m_state.setError(QStringLiteral("Analysis failed. Please try again."));
                m_state.setStep(OnboardingStep::UrlEntry);
                return end();
            }
            if (m_cancelled)
                return end();
            m_pause->start(OnboardingState::kPollPause);
            return;
        }
        // A cancelled run drops its failure: it is neither counted nor shown.
        if (m_cancelled)
            return end();
        const APIError &error = reply.error();
        // More fetches cannot help once the session has ended. The run raises its own flag and
        // ends without the stalled state, so it offers no retry.
        if (error.kind() == APIError::Kind::SessionExpired || error.kind() == APIError::Kind::RefreshFailed) {
            qCCritical(lcOnboardingState, "Poll: refresh token expired — ending session cleanly");
            m_state.setFlag(m_state.m_sessionExpired, true, &OnboardingState::sessionExpiredChanged);
            return end();
        }
        ++m_failures;
        qCCritical(lcOnboardingState, "Poll error (%d/%d): %s", m_failures, OnboardingState::kFailuresInARow,
                   qUtf8Printable(error.description()));
        // The first four failures in a row fetch again at once, without the pause; the fifth gives
        // up.
        if (m_failures < OnboardingState::kFailuresInARow)
            return check();
        qCCritical(lcOnboardingState, "Too many poll errors — staying on %s", qUtf8Printable(stepName(m_state.m_step)));
        giveUp(QStringLiteral("We couldn't check on the analysis. %1").arg(error.description()));
    }

    void advance()
    {
        // A report completed for the product buckets leaves the flag up, so shownReport goes on
        // giving the trusted part until the run for Confirm completes.
        if (m_target == OnboardingStep::Confirm)
            m_state.setFlag(m_state.m_awaitingFullReport, false, &OnboardingState::awaitingFullReportChanged);
        // Someone still on permissions or enrolment is not pulled away; completeEnrollment looks
        // at the stored report when they get there.
        if (m_state.m_step == OnboardingStep::Analysis)
            m_state.setStep(m_target);
    }

    void giveUp(const QString &reason)
    {
        // The target is kept for retryAnalysis. The error is set before the flag, so whoever hears
        // of the stall finds the reason already in place.
        m_state.m_stalledTarget = m_target;
        m_state.setError(reason);
        m_state.setFlag(m_state.m_analysisStalled, true, &OnboardingState::analysisStalledChanged);
        end();
    }

    OnboardingState &m_state;
    const OnboardingStep m_target;
    std::unique_ptr<Timer> m_pause;
    int m_fetches = 0;
    int m_failures = 0;
    bool m_cancelled = false;
    bool m_ended = false;
};

// The permissions, the defaults and the clock are held as references and must outlive this object;
// a null clock selects the shared one.
OnboardingState::OnboardingState(records::OnboardingService service, capture::PermissionService &permissions,
                                 platform::UserDefaults &defaults, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_permissions(permissions)
    , m_defaults(defaults)
    , m_clock(clock ? *clock : Clock::shared())
    , m_capabilities(new CapabilityListModel(this))
{
    connect(&m_permissions, &capture::PermissionService::hasMicPermissionChanged, this,
            &OnboardingState::refreshCapabilities);
    connect(&m_permissions, &capture::PermissionService::hasAudioCapturePermissionChanged, this,
            &OnboardingState::refreshCapabilities);
    // Other keys, the asked key among them, do not enter the capability list.
    connect(&m_defaults, &platform::UserDefaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kEnrollmentDoneKey))
            refreshCapabilities();
    });
    // Reads the permissions before the list is first filled, so that it starts from current flags.
    m_permissions.refresh();
    refreshCapabilities();
    // Edits queued while the full report was awaited go out when the flag falls. When it rises,
    // runCompetitorEdits returns at its own guard.
    connect(this, &OnboardingState::awaitingFullReportChanged, this, &OnboardingState::runCompetitorEdits);
}

OnboardingState::~OnboardingState() = default;

void OnboardingState::setStep(OnboardingStep step)
{
    // A completed account that only lacked this computer's permissions ends
    // the onboarding when it goes on to an enrolment it has already done.
    if (step == OnboardingStep::Enrollment && m_backendCompleted && enrollmentSettled()) {
        // m_step stays as it was: the end is told by the completed flag and not by a change of
        // step.
        markCompleted();
        return;
    }
    if (m_step == step)
        return;
    m_step = step;
    emit stepChanged();
}

std::optional<records::OnboardingReport> OnboardingState::shownReport() const
{
    // The same stored report gives a different view once the flag falls, so followers of this
    // value need both signals.
    if (m_report && m_awaitingFullReport)
        return m_report->trustedReport();
    return m_report;
}

QString OnboardingState::reportStatus() const
{
    return m_report ? m_report->status.value_or(QString()) : QString();
}

bool OnboardingState::isPolling() const
{
    // An ended run can still exist until the event loop deletes it, so the pointer alone does not
    // tell.
    return m_poll && m_poll->isRunning();
}

QString OnboardingState::normalizedWebsite(const QString &url)
{
    return websiteWithScheme(url);
}

bool OnboardingState::shouldRetry(const APIError &error, int attempt) const
{
    // attempt starts at 0 and is also the index into kRetryPauses, so n pauses allow n retries
    // after the first request. This check keeps the callers' at() in range.
    if (attempt >= int(kRetryPauses.size()))
        return false;
    // Only failures that may pass are tried again: a 503 is, a 404 is not.
    return error.kind() == APIError::Kind::NetworkError
        || (error.kind() == APIError::Kind::HttpError && error.statusCode() >= 500);
}

void OnboardingState::readStatus(int attempt, StatusDone done)
{
    m_service.status<records::OnboardingStatusResponse>(
        this, [this, attempt, done = std::move(done)](const APIResult<records::OnboardingStatusResponse> &reply) {
            // Failures on the way stay silent; done runs once, with the reply that ended the
            // attempts.
            if (!reply && shouldRetry(reply.error(), attempt)) {
                m_clock.singleShot(kRetryPauses.at(size_t(attempt)), this,
                                   [this, attempt, done] { readStatus(attempt + 1, done); });
                return;
            }
            done(reply);
        });
}

void OnboardingState::writeStatus(const QString &status, int attempt, StatusDone done)
{
    m_service.setStatus<records::OnboardingStatusResponse>(
        status, this,
        [this, status, attempt, done = std::move(done)](const APIResult<records::OnboardingStatusResponse> &reply) {
            // An operation that waits on this write stays loading through the retries, since done,
            // which ends it, is not called before the last one.
            if (!reply && shouldRetry(reply.error(), attempt)) {
                qCWarning(lcOnboardingState, "Saving the onboarding status failed, trying again: %s",
                          qUtf8Printable(reply.error().description()));
                m_clock.singleShot(kRetryPauses.at(size_t(attempt)), this,
                                   [this, status, attempt, done] { writeStatus(status, attempt + 1, done); });
                return;
            }
            if (!reply)
                qCCritical(lcOnboardingState, "Saving the onboarding status %s failed: %s", qUtf8Printable(status),
                           qUtf8Printable(reply.error().description()));
            done(reply);
        });
}

void OnboardingState::resume(Done done)
{
    setFlag(m_resumeFailed, false, &OnboardingState::resumeFailedChanged);
    readStatus(0, [this, done](const APIResult<records::OnboardingStatusResponse> &status) {
        // The step is left as it is. The error gives the reason and the flag marks that the resume
        // itself failed.
        if (!status) {
            qCCritical(lcOnboardingState, "Resume failed: %s - staying at urlEntry",
                       qUtf8Printable(status.error().description()));
            setError(status.error().description());
            setFlag(m_resumeFailed, true, &OnboardingState::resumeFailedChanged);
            if (done)
                done();
            return;
        }
        setError(std::nullopt);
        const QString backendStatus = status.value().status;
        // A completed account needs no report: its next step depends on this computer's
        // permissions and enrolment alone.
        if (backendStatus == kCompleted) {
            chooseResumeStep(backendStatus);
            if (done)
                done();
            return;
        }
        m_service.report<records::OnboardingReport>(
            this, [this, backendStatus, done](const APIResult<records::OnboardingReport> &report) {
                if (report) {
                    storeReport(report.value());
                } else if (m_report) {
                    // An older report must not steer the choice below. The failed fetch is not
                    // shown as an error, because the status is enough to choose a step.
                    m_report.reset();
                    emit reportChanged();
                    refreshCapabilities();
                }
                chooseResumeStep(backendStatus);
                if (done)
                    done();
            });
    });
}

void OnboardingState::chooseResumeStep(const QString &status)
{
    const OnboardingStep fromStatus = stepFromBackendStatus(status);
    if (fromStatus == OnboardingStep::UrlEntry && m_report)
        dumpReport(*m_report, "Resume-urlEntry");
    // Permissions may have changed since they were last read, and the choice below rests on them.
    m_permissions.refresh();
    const bool permitted = permissionsGranted();
    const bool enrolled = enrollmentSettled();
    const QString reportStatus = this->reportStatus();
    const bool analysing = reportStatus == QLatin1String("queued") || reportStatus == QLatin1String("in_progress");
    // Remembered because setStep and completeEnrollment end the onboarding early for such an
    // account.
    m_backendCompleted = status == kCompleted;

    OnboardingStep next = fromStatus;
    if (m_backendCompleted && permitted && enrolled) {
        markCompleted();
        return;
    }
    // The order is the rule: the website comes first, then permissions, enrolment and the
    // analysis. With step_three, a queued report and enrolment settled, a missing microphone
    // permission gives Permissions; with both permissions the same account gives Analysis.
    if (m_backendCompleted)
        next = permitted ? OnboardingStep::Enrollment : OnboardingStep::Permissions;
    else if (fromStatus == OnboardingStep::UrlEntry)
        next = OnboardingStep::UrlEntry;
    else if (!permitted)
        next = OnboardingStep::Permissions;
    else if (!enrolled)
        next = OnboardingStep::Enrollment;
    else if ((fromStatus == OnboardingStep::ProductBuckets || fromStatus == OnboardingStep::WhoYouSellTo) && analysing)
        next = OnboardingStep::Analysis;

    m_step = next; // set directly: resuming at enrolment is not leaving permissions
    emit stepChanged();
    // A completed run moves on only from Analysis, so the step is set first. Resuming at
    // permissions or enrolment starts no poll here; completeEnrollment starts one later if it is
    // needed.
    if (next == OnboardingStep::Analysis)
        startPoll(OnboardingStep::ProductBuckets);
    qCInfo(lcOnboardingState, "Resumed at %s", qUtf8Printable(stepName(next)));
}

void OnboardingState::startAnalysis(const QString &url, Done done)
{
    // Ends before loading is turned on, so there is no operation to close, but done still runs.
    if (url.trimmed().isEmpty()) {
        setError(QStringLiteral("Enter your company's website to continue."));
        if (done)
            done();
        return;
    }
    const QString address = normalizedWebsite(url);
    setLoading(true);
    setError(std::nullopt);
    m_service.startReport<Json>({address}, this, [this, address, done](const APIResult<Json> &started) {
        if (!started)
            return endOperation(done, &started.error());
        saveStatusThen(QStringLiteral("step_two"), done, [this, address] {
            // A local report gives the screens a status before the first poll answers. It bypasses
            // storeReport, so nothing of it is written to the defaults.
            m_report = records::OnboardingReport::withStatus(QStringLiteral("queued"), address);
            emit reportChanged();
            refreshCapabilities();
            setFlag(m_awaitingFullReport, true, &OnboardingState::awaitingFullReportChanged);
            // Permissions and enrolment fill the time of the analysis, which the poll follows in
            // the background.
            setStep(OnboardingStep::Permissions);
            startPoll(OnboardingStep::ProductBuckets);
        });
    });
}

bool OnboardingState::skipPermissionsIfGranted()
{
    m_permissions.refresh();
    // False means that the step did not move and the permissions screen has to stay.
    if (!permissionsGranted())
        return false;
    if (enrollmentSettled())
        completeEnrollment(m_defaults.boolValue(QLatin1String(kEnrollmentDoneKey)));
    else
        setStep(OnboardingStep::Enrollment);
    return true;
}

bool OnboardingState::enrollmentSettled() const
{
    // Having been asked is enough: whoever put the enrolment off is not stopped by it again.
    return m_defaults.boolValue(QLatin1String(kEnrollmentDoneKey))
        || m_defaults.boolValue(QLatin1String(kEnrollmentAskedKey));
}

void OnboardingState::completeEnrollment(bool markDone)
{
    setFlag(m_cueRevealed, true, &OnboardingState::cueRevealedChanged);
    // False leaves an earlier done mark in place; the asked mark below is written in both cases.
    if (markDone)
        m_defaults.set(QLatin1String(kEnrollmentDoneKey), true);
    m_defaults.set(QLatin1String(kEnrollmentAskedKey), true);
    if (m_backendCompleted) {
        markCompleted();
        return;
    }
    // Goes straight to the buckets when there are some to show. A completed report without buckets
    // goes through Analysis, where the first poll reply that says completed moves on to the
    // buckets step.
    if (m_report && m_report->status == kCompleted
        && !m_report->productBuckets.value_or(QList<records::ProductBucket>()).isEmpty()) {
        setStep(OnboardingStep::ProductBuckets);
        return;
    }
    setStep(OnboardingStep::Analysis);
    startPoll(OnboardingStep::ProductBuckets);
}

void OnboardingState::revealCue()
{
    setFlag(m_cueRevealed, true, &OnboardingState::cueRevealedChanged);
}

void OnboardingState::refreshReport(Done done)
{
    m_service.report<records::OnboardingReport>(this, [this, done](const APIResult<records::OnboardingReport> &reply) {
        // A failure keeps the report already held. Loading is not touched here, so a caller that
        // turned it on has to end it.
        if (!reply) {
            setError(reply.error().description());
        } else {
            storeReport(reply.value());
            qCInfo(lcOnboardingState, "Report refreshed, status: %s", qUtf8Printable(statusText(m_report)));
            dumpReport(reply.value(), "Refresh");
        }
        if (done)
            done();
    });
}

void OnboardingState::selectProductBuckets(const QList<records::ProductBucket> &buckets, Done done)
{
    setLoading(true);
    setError(std::nullopt);
    records::OnboardingReportUpdate update;
    update.selectedProductBuckets = buckets;
    // Two writes, one after the other. If the second fails, the buckets are already stored but the
    // step stays, and Continue sends both again.
    updateReportThen(update, done, [this, done] {
        saveStatusThen(QStringLiteral("step_three"), done, [this] { setStep(OnboardingStep::WhoYouSellTo); });
    });
}

void OnboardingState::skipProductBuckets(Done done)
{
    setLoading(true);
    setError(std::nullopt);
    // Saves the same status as a choice would, but sends no report update.
    saveStatusThen(QStringLiteral("step_three"), std::move(done), [this] { setStep(OnboardingStep::WhoYouSellTo); });
}

void OnboardingState::addProductBucket(const QString &name, const std::optional<QString> &description, Done done)
{
    setLoading(true);
    setError(std::nullopt);
    records::OnboardingReportUpdate update;
    update.newProductBucket = QList<records::ProductBucket> {{name, description}};
    // The operation ends after the refresh even when that fails; endOperation without a failure
    // leaves the refresh's error standing.
    updateReportThen(update, done, [this, done] { refreshReport([this, done] { endOperation(done); }); });
}

void OnboardingState::addProductBucketThen(const QString &name, const std::optional<QString> &description,
                                           Outcome outcome)
{
    setLoading(true);
    setError(std::nullopt);
    records::OnboardingReportUpdate update;
    update.newProductBucket = QList<records::ProductBucket> {{name, description}};
    // outcome(false) means that the add itself failed. Once the add is stored the outcome is true,
    // even if the refresh after it fails and leaves an error.
    updateReportThen(
        update, [outcome] { outcome(false); },
        [this, outcome] {
            refreshReport([this, outcome] {
                // Loading ends before the outcome, so the caller's callback already finds the
                // state idle.
                endOperation({});
                outcome(true);
            });
        });
}

void OnboardingState::saveWhoYouSellTo(const QStringList &companyTypes, const QStringList &companySizes, Done done)
{
    setLoading(true);
    setError(std::nullopt);
    records::OnboardingReportUpdate update;
    // An empty choice stays unset in the update and is not sent as an empty list. Types are
    // lowered, "Retail" to "retail", while sizes go out as given.
    if (!companyTypes.isEmpty()) {
        QStringList lowered;
        for (const QString &type : companyTypes)
            lowered.append(type.toLower());
        update.sellToCompany = lowered;
    }
    if (!companySizes.isEmpty())
        update.sellToCompanySize = companySizes;
    updateReportThen(update, done, [this, done] {
        saveStatusThen(QStringLiteral("step_four"), done, [this] {
            setStep(OnboardingStep::Connect);
            // updateReportThen has just stored the reply, so its status tells whether the report
            // still has to be waited for.
            if (reportStatus() != kCompleted)
                startPoll(OnboardingStep::Confirm);
            else // the reply is the full report
                setFlag(m_awaitingFullReport, false, &OnboardingState::awaitingFullReportChanged);
        });
    });
}

void OnboardingState::updateReportThen(const records::OnboardingReportUpdate &update, Done done,
                                       std::function<void()> then)
{
    m_service.updateReport<records::OnboardingReport>(
        update, this, [this, done, then = std::move(then)](const APIResult<records::OnboardingReport> &reply) {
            // A failure ends the operation here and skips then. On success the operation is still
            // open, and then has to see to its end.
            if (!reply)
                return endOperation(done, &reply.error());
            storeReport(reply.value());
            then();
        });
}

void OnboardingState::saveStatusThen(const QString &status, Done done, std::function<void()> then)
{
    writeStatus(status, 0,
                [this, done, then = std::move(then)](const APIResult<records::OnboardingStatusResponse> &written) {
                    // The step moves while loading is still on, so the old screen does not turn
                    // active in between. The operation is ended below in both cases, so then must
                    // not end it.
                    if (written)
                        then();
                    endOperation(done, written ? nullptr : &written.error());
                });
}

void OnboardingState::endOperation(const Done &done, const APIError *failure)
{
    // A null failure does not clear the error; operations do that when they start.
    if (failure)
        setError(failure->description());
    setLoading(false);
    if (done)
        done();
}

void OnboardingState::sendReportUpdate(const records::OnboardingReportUpdate &update, Done done)
{
    // Unlike updateReportThen this leaves loading alone, so a small edit does not put the state
    // into a running operation.
    m_service.updateReport<records::OnboardingReport>(update, this,
                                                      [this, done](const APIResult<records::OnboardingReport> &reply) {
                                                          if (reply)
                                                              storeReport(reply.value());
                                                          else
                                                              setError(reply.error().description());
                                                          if (done)
                                                              done();
                                                      });
}

void OnboardingState::updateOverview(const QString &overview, Done done)
{
    const QString trimmed = overview.trimmed();
    // Nothing is sent for an empty or unchanged text: "  Acme  " equals a held "Acme" once
    // trimmed. The caller still gets its done.
    if (trimmed.isEmpty() || (m_report && m_report->companyOverview == trimmed)) {
        if (done)
            done();
        return;
    }
    records::OnboardingReportUpdate update;
    update.companyOverview = trimmed;
    sendReportUpdate(update, std::move(done));
}

void OnboardingState::updateCompetitors(const QStringList &competitors, Done done)
{
    QStringList cleaned;
    QSet<QString> seen;
    for (const QString &competitor : competitors) {
        const QString trimmed = competitor.trimmed();
        // Duplicates are found without regard to letter case and the first spelling stays: "Acme",
        // " acme " and "" give just "Acme".
        if (trimmed.isEmpty() || seen.contains(trimmed.toLower()))
            continue;
        seen.insert(trimmed.toLower());
        cleaned.append(trimmed);
    }
    const QStringList held = m_report ? m_report->mainCompetitors.value_or(QStringList()) : QStringList();
    // Order counts in this comparison. For an unchanged list done runs before this call returns,
    // which runCompetitorEdits has to allow for.
    if (cleaned == held) {
        if (done)
            done();
        return;
    }
    records::OnboardingReportUpdate update;
    update.mainCompetitors = cleaned;
    sendReportUpdate(update, std::move(done));
}

void OnboardingState::finish(Done done)
{
    setLoading(true);
    setError(std::nullopt);
    // Tells the backend that the onboarding is complete, but the completed flag waits for
    // leaveOnboarding, so the proof step can still be shown.
    saveStatusThen(kCompleted, std::move(done), [this] { setStep(OnboardingStep::Prove); });
}

void OnboardingState::retryAnalysis()
{
    // A second click finds the flag already down and does not start another run.
    if (!m_analysisStalled)
        return;
    setFlag(m_analysisStalled, false, &OnboardingState::analysisStalledChanged);
    setError(std::nullopt);
    startPoll(m_stalledTarget);
}

void OnboardingState::storeReport(const records::OnboardingReport &report)
{
    // The defaults are written before reportChanged, so its listeners read values that match the
    // new report.
    storeSellerCompany(report.productOrServiceUrl, report.companyName, m_defaults);
    SellerVocabulary::store(report, m_defaults);
    if (report.droppedElements > 0)
        qCInfo(lcOnboardingState, "Report: %lld list elements could not be read and were left out",
               static_cast<long long>(report.droppedElements));
    m_report = report;
    emit reportChanged();
    refreshCapabilities();
}

void OnboardingState::dumpReport(const records::OnboardingReport &report, const char *label) const
{
    // The category starts at info level, so unless debug is switched on the report is not even
    // encoded.
    if (!lcOnboardingState().isDebugEnabled())
        return;
    const QString rule(45, QChar(0x2501));
    qCDebug(lcOnboardingState, "%s", qUtf8Printable(rule));
    qCDebug(lcOnboardingState, "[Onboarding Report — %s]", label);
    try {
        // Encoding can throw, and a debug print must not break off the refresh or resume that
        // asked for it.
        qCDebug(lcOnboardingState, "%s", report.toJson().dump(2).c_str());
    } catch (const Json::exception &) {
        qCDebug(lcOnboardingState, "  (failed to encode report as JSON)");
    }
    qCDebug(lcOnboardingState, "%s", qUtf8Printable(rule));
}

void OnboardingState::startPoll(OnboardingStep target)
{
    // The old run is told to stop first. It may live on until its reply comes, while m_poll
    // already names the new one.
    cancelPoll();
    // Clears the error only after a stall, when it holds that run's reason; other errors stay.
    if (m_analysisStalled) {
        setFlag(m_analysisStalled, false, &OnboardingState::analysisStalledChanged);
        setError(std::nullopt);
    }
    // No owner has to delete it: the run deletes itself when it ends, or goes with the state as
    // its child.
    m_poll = new ReportPoll(*this, target);
    m_poll->start();
}

void OnboardingState::cancelPoll()
{
    if (m_poll)
        m_poll->cancel();
}

void OnboardingState::markCompleted()
{
    cancelPoll();
    setFlag(m_onboardingCompleted, true, &OnboardingState::onboardingCompletedChanged);
}

void OnboardingState::refreshCapabilities()
{
    // Takes the done key and not the asked one, so an enrolment that was put off does not show as
    // a capability.
    m_capabilities->update(m_report, m_permissions.hasMicPermission(), m_permissions.hasAudioCapturePermission(),
                           m_defaults.boolValue(QLatin1String(kEnrollmentDoneKey)));
}

bool OnboardingState::permissionsGranted() const
{
    return m_permissions.hasMicPermission() && m_permissions.hasAudioCapturePermission();
}

void OnboardingState::setLoading(bool loading)
{
    setFlag(m_isLoading, loading, &OnboardingState::isLoadingChanged);
}

void OnboardingState::setError(std::optional<QString> error)
{
    // An equal text sends no signal, so a failure repeated with the same words is not announced
    // again.
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

void OnboardingState::setFlag(bool &flag, bool value, void (OnboardingState::*changed)())
{
    // Signals stand for real changes only; repeated calls, such as a second markCompleted, stay
    // silent.
    if (flag == value)
        return;
    flag = value;
    emit(this->*changed)();
}

// ---- Rival edits of the confirmation step and leaving from the proof step.

QStringList OnboardingState::applyCompetitorEdit(QStringList competitors, const CompetitorEdit &edit)
{
    // Adding ignores letter case and removing does not: with "Acme" held, adding "acme" changes
    // nothing and removing "acme" leaves "Acme" in.
    if (edit.add) {
        // Applying an answered add again changes nothing.
        if (!competitors.contains(edit.name, Qt::CaseInsensitive))
            competitors.append(edit.name);
    } else {
        competitors.removeAll(edit.name);
    }
    return competitors;
}

void OnboardingState::addCompetitor(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    // Queued and announced before anything is sent, so pendingCompetitors shows the edit without
    // waiting for the backend.
    m_competitorEdits.append({true, trimmed});
    emit competitorEditsChanged();
    runCompetitorEdits();
}

void OnboardingState::removeCompetitor(const QString &name)
{
    m_competitorEdits.append({false, name});
    emit competitorEditsChanged();
    runCompetitorEdits();
}

QStringList OnboardingState::pendingCompetitors() const
{
    const std::optional<records::OnboardingReport> shown = shownReport();
    QStringList competitors = shown ? shown->mainCompetitors.value_or(QStringList()) : QStringList();
    // Replays the queue over the report: A and B held, with "remove A" and "add C" waiting, show
    // as B, C.
    for (const CompetitorEdit &edit : m_competitorEdits)
        competitors = applyCompetitorEdit(competitors, edit);
    return competitors;
}

void OnboardingState::runCompetitorEdits()
{
    // Allows one request at a time, and none while the full report is awaited. An edit that waits
    // is picked up by the end of the running one or by the fall of the flag.
    if (m_competitorEditRunning || m_awaitingFullReport || m_competitorEdits.isEmpty())
        return;
    // Read at the time of sending, so each edit builds on the reply to the one before it.
    const QStringList held = m_report ? m_report->mainCompetitors.value_or(QStringList()) : QStringList();
    const QStringList edited = applyCompetitorEdit(held, m_competitorEdits.first());
    // Must be set before the call: an edit that changes nothing runs the callback at once, and a
    // flag set afterwards would stay up and block the queue.
    m_competitorEditRunning = true;
    updateCompetitors(edited, [this] {
        m_competitorEditRunning = false;
        // The edit leaves the queue whether it was saved or not. A failed one disappears from the
        // pending list, and the error says why.
        if (!m_competitorEdits.isEmpty())
            m_competitorEdits.removeFirst();
        emit competitorEditsChanged();
        runCompetitorEdits();
    });
}

void OnboardingState::leaveOnboarding()
{
    // Stored before the completed flag is raised, so listeners of that signal already find the
    // key.
    m_defaults.set(QLatin1String(kEverCompletedKey), true);
    markCompleted();
}

QString stepName(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::UrlEntry: return QStringLiteral("urlEntry");
    case OnboardingStep::Analysis: return QStringLiteral("analysis");
    case OnboardingStep::ProductBuckets: return QStringLiteral("productBuckets");
    case OnboardingStep::WhoYouSellTo: return QStringLiteral("whoYouSellTo");
    case OnboardingStep::Confirm: return QStringLiteral("confirm");
    case OnboardingStep::Connect: return QStringLiteral("connect");
    case OnboardingStep::Prove: return QStringLiteral("prove");
    case OnboardingStep::Permissions: return QStringLiteral("permissions");
    case OnboardingStep::Enrollment: return QStringLiteral("enrollment");
    }
    return {};
}

// Statuses without a step of their own, "completed" among them, give UrlEntry. chooseResumeStep
// therefore tests for a completed account before it looks at this result.
OnboardingStep stepFromBackendStatus(const QString &status)
{
    if (status == QLatin1String("step_two"))
        return OnboardingStep::ProductBuckets;
    if (status == QLatin1String("step_three"))
        return OnboardingStep::WhoYouSellTo;
    if (status == QLatin1String("step_four") || status == QLatin1String("step_five")
        || status == QLatin1String("step_six"))
        return OnboardingStep::Confirm;
    return OnboardingStep::UrlEntry;
}

} // namespace ph::onboarding

#include "moc_OnboardingState.cpp"
