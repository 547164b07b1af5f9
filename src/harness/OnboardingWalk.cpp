/*
 * Steps an OnboardingFlow through its pages by calling the state's own methods, with a QQuickView
 * showing the page for the pictures. After begin, afterResume and afterStart, each cycle goes
 * runCycle, act, a settling pause and endCycle, which starts the next one. Everything is chained
 * through callbacks on the event loop, so an act that never calls its continuation stops the
 * chain; the proof step does so on purpose and ends the walk itself. The log lines stay in memory
 * until finish writes them. finish does not return, and the code after its calls relies on that.
 */
#include "harness/OnboardingWalk.h"

#include "capture/PermissionService.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/BoundedNetwork.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Loopback.h"
#include "harness/Env.h"
#include "harness/HarnessOutput.h"
#include "harness/HarnessSession.h"
#include "harness/preview/PreviewShot.h"
#include "onboarding/OnboardingCueTrigger.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingState.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

namespace ph::harness {

// Info is the lowest level enabled by default, so the walk's own lines come through and debug ones
// do not.
Q_LOGGING_CATEGORY(lcWalk, "com.Tarnwick.Mirel.harness.OnboardingWalker", QtInfoMsg)

namespace {

using onboarding::OnboardingStep;
using namespace std::chrono_literals;

constexpr auto kSettle = 2s; // the page renders the new step (and its screen acts) before a shot
// The interval of both polling loops, the one for the analysis and the one for the cue.
constexpr auto kAnalysisPause = 5s;
constexpr int kAnalysisLimit = 300; // seconds
constexpr int kCueLimit = 120; // seconds
// Cycles count from 0, so at most 12 are run. This bounds a walk whose step stops moving.
constexpr int kLastCycle = 11;
const QSize kWindowSize {1200, 760};

// A missing list counts as 0, the same as an empty one.
template<typename T> qsizetype countOf(const std::optional<QList<T>> &list)
{
    return list ? list->size() : 0;
}

// "status=… competitors=… howItHelps=… keyFeatures=…" of a report.
QString reportCounts(const std::optional<records::OnboardingReport> &report)
{
    const QString status = report && report->status ? *report->status : QStringLiteral("nil");
    return QStringLiteral("status=%1 competitors=%2 howItHelps=%3 keyFeatures=%4")
        .arg(status)
        .arg(report ? countOf(report->mainCompetitors) : 0)
        .arg(report ? countOf(report->howItHelps) : 0)
        .arg(report ? countOf(report->keyFeatures) : 0);
}

} // namespace

bool OnboardingWalk::mayWalkAgainst(const QUrl &base, const std::optional<QString> &allowRemote)
{
    // Only the exact text "1" lifts the limit: an absent value compares unequal, and so does
    // "true".
    return isLoopbackHost(base.host()) || allowRemote == QLatin1String("1");
}

QString OnboardingWalk::shotNumber(int cycle)
{
    // The numbers 00 and 01 belong to the shots taken before the first cycle, so cycle 0 gives
    // "02" and cycle 11 gives "13".
    return QStringLiteral("%1").arg(cycle + 2, 2, 10, QLatin1Char('0'));
}

void OnboardingWalk::startIfRequested()
{
    const std::optional<QString> website = Env::value("PH_ONBOARDING_WALK");
    if (!website)
        return;
    const QString folder = outputFolder(Env::value("PH_WALK_OUT"));
    HarnessOutput::errorLine(QStringLiteral("WALK out: ") + folder);
    // Lives until the walk ends the process.
    auto *walk = new OnboardingWalk(folder, *website);
    // Queued, so begin runs from the event loop and not inside the launch step.
    QTimer::singleShot(0, walk, [walk] { walk->begin(); });
}

QString OnboardingWalk::outputFolder(const std::optional<QString> &chosen)
{
    if (!chosen)
        return HarnessOutput::privateFolder(QStringLiteral("parleyhound-walk-"));
    QDir().mkpath(*chosen); // a failure shows as missing shots
    return *chosen;
}

OnboardingWalk::OnboardingWalk(QString folder, QString website)
    : m_folder(std::move(folder))
    , m_website(std::move(website))
{ }

OnboardingWalk::~OnboardingWalk() = default;

void OnboardingWalk::begin()
{
    // The walk finishes the account's onboarding at the backend: never an
    // account of a backend elsewhere unless the developer says so.
    if (!mayWalkAgainst(AppConfig::backendBaseURL(), Env::value("PH_WALK_ALLOW_REMOTE"))) {
        log(QStringLiteral("refused: not a development backend"));
        // Ends the process, so no session or window is made after a refusal.
        finish();
    }
    m_session = makeHarnessSession(this);
    m_permissions = new capture::PermissionService(platform::audio::AudioServer::shared(),
                                                   platform::UserDefaults::standard(), this);
    // What the steps remember stays in this process.
    m_settings = std::make_unique<platform::UserDefaults>(platform::UserDefaults::memoryStore());
    // The flow takes the session, the permissions and the settings by reference, so all three have
    // to exist by now.
    m_flow = new onboarding::OnboardingFlow(*m_session, *m_permissions, *m_settings, nullptr, this);

    m_view = std::make_unique<QQuickView>();
    m_view->setFlags(Qt::Window | Qt::FramelessWindowHint);
    m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
    // Installed before the source is set, so it is in place when the page loads.
    installBoundedNetworkAccess(*m_view->engine());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    // QQuickView hands these to the root object while creating it, so they must be set before
    // setSource.
    m_view->setInitialProperties({{QStringLiteral("onboarding"), QVariant::fromValue(m_flow->state())},
                                  {QStringLiteral("flow"), QVariant::fromValue(m_flow)}});
    m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Harness/OnboardingPage.qml")));
    // Load errors are only logged; the walk goes on, and the pictures may then lack the page.
    for (const QQmlError &error : m_view->errors())
        qCWarning(lcWalk) << error.toString();
    m_view->resize(kWindowSize);
    m_view->setPosition(0, 0);
    m_view->show();

    // The order matters: the session is restored first, the state resumes after it, and only then
    // do the walk's own steps begin.
    m_session->restoreSession([this] { m_flow->state()->resume([this] { afterResume(); }); });
}

void OnboardingWalk::afterResume()
{
    pause(kSettle, [this] {
        onboarding::OnboardingState &state = *m_flow->state();
        shot(QStringLiteral("00-resume"));
        log(QStringLiteral("resume -> ") + onboarding::stepName(state.step()));
        // Refreshed just before the reads. Both answers are kept because afterStart needs them for
        // its expected step.
        m_permissions->refresh();
        m_micGranted = m_permissions->hasMicPermission();
        m_systemAudioGranted = m_permissions->hasAudioCapturePermission();
        log(QStringLiteral("permissions on this machine: mic=%1 systemAudio=%2")
                .arg(Log::flag(m_micGranted), Log::flag(m_systemAudioGranted)));
        state.startAnalysis(m_website, [this] { afterStart(); });
    });
}

void OnboardingWalk::afterStart()
{
    pause(kSettle, [this] {
        shot(QStringLiteral("01-after-url"));
        // The expected step is only written beside the actual one for the reader to compare; a
        // mismatch does not stop the walk.
        const QString expected = m_micGranted && m_systemAudioGranted
            ? QStringLiteral("enrollment (permissions auto-skip: both already granted)")
            : QStringLiteral("permissions");
        log(QStringLiteral("submitURL -> %1  (expected: %2)")
                .arg(onboarding::stepName(m_flow->state()->step()), expected));
        m_cycle = 0;
        runCycle();
    });
}

void OnboardingWalk::runCycle()
{
    // Remembered because the step has usually changed by the time endCycle logs the move from old
    // to new.
    m_last = m_flow->state()->step();
    // Checked before act, since no code here can give the permission. The picture taken in this
    // case carries the cycle's number, the step's name and "-BLOCKED".
    if (m_last == OnboardingStep::Permissions) {
        log(QStringLiteral("STOP at %1: needs a human grant").arg(onboarding::stepName(m_last)));
        shot(shotNumber(m_cycle) + u'-' + onboarding::stepName(m_last) + QStringLiteral("-BLOCKED"));
        finish();
    }
    act(m_last, [this] { pause(kSettle, [this] { endCycle(); }); });
}

void OnboardingWalk::endCycle()
{
    const OnboardingStep now = m_flow->state()->step();
    // The number is that of the cycle just run, while the name is that of the step it led to.
    shot(shotNumber(m_cycle) + u'-' + onboarding::stepName(now));
    log(onboarding::stepName(m_last) + QStringLiteral(" -> ") + onboarding::stepName(now));
    // finish does not return, so the counter never passes kLastCycle.
    if (m_cycle == kLastCycle)
        finish();
    ++m_cycle;
    runCycle();
}

// Does what a person would do on the given step. Where the walk goes on, next is either called
// here or handed to the state to call when its work is done; calling it twice would start two
// chains of cycles.
void OnboardingWalk::act(OnboardingStep step, std::function<void()> next)
{
    onboarding::OnboardingState &state = *m_flow->state();
    switch (step) {
    // finish ends the process, so control does not fall into the next case.
    case OnboardingStep::UrlEntry: log(QStringLiteral("no walker action for ") + onboarding::stepName(step)); finish();
    case OnboardingStep::Analysis: waitOnAnalysis(std::move(next)); return;
    case OnboardingStep::ProductBuckets: {
        const std::optional<records::OnboardingReport> report = state.shownReport();
        // No report and a report without buckets both give an empty list, which takes the skip
        // path below.
        const QList<records::ProductBucket> buckets = report
            ? report->productBuckets.value_or(QList<records::ProductBucket>())
            : QList<records::ProductBucket>();
        log(QStringLiteral("buckets found: %1").arg(buckets.size()));
        // At most the first two buckets are chosen; mid(0, 2) on a list of one returns just that
        // one.
        if (buckets.isEmpty())
            state.skipProductBuckets(std::move(next));
        else
            state.selectProductBuckets(buckets.mid(0, 2), std::move(next));
        return;
    }
    case OnboardingStep::WhoYouSellTo:
        state.saveWhoYouSellTo({QStringLiteral("Small")}, {QStringLiteral("Small")}, std::move(next));
        return;
    // This is the state's finish, which takes the continuation, not the walk's own, which ends the
    // process.
    case OnboardingStep::Confirm: state.finish(std::move(next)); return;
    case OnboardingStep::Connect:
        // No calendar is connected.
        state.setStep(OnboardingStep::Confirm);
        next();
        return;
    // next is dropped here: proofCheck ends the walk on each of its paths, so no further cycle
    // follows.
    case OnboardingStep::Prove: proofCheck(); return;
    case OnboardingStep::Enrollment:
        log(QStringLiteral("skipping the mic check (nothing read aloud)"));
        // The step is closed with false, as nothing was recorded.
        state.completeEnrollment(false);
        next();
        return;
    case OnboardingStep::Permissions: next(); return; // stopped before (a person grants it)
    }
}

void OnboardingWalk::waitOnAnalysis(std::function<void()> next)
{
    log(QStringLiteral("waiting on analysis..."));
    analysisPoll(0, std::move(next));
}

// The state's own report poll moves the step on; the walk only waits for it.
void OnboardingWalk::analysisPoll(int waited, std::function<void()> next)
{
    const OnboardingStep now = m_flow->state()->step();
    // Polls while the step is still Analysis. waited adds up the planned pauses, 5 s at a time, so
    // the limit of 300 is reached after 60 of them.
    if (now == OnboardingStep::Analysis && waited < kAnalysisLimit) {
        // mutable, because moving next out of the capture needs it to be non-const.
        pause(kAnalysisPause, [this, waited, next = std::move(next)]() mutable {
            analysisPoll(waited + int(std::chrono::seconds(kAnalysisPause).count()), std::move(next));
        });
        return;
    }
    // Also reached at the limit with the step still Analysis. The walk is not ended then: the next
    // cycle finds the same step and waits again, until the cycles run out.
    log(QStringLiteral("analysis resolved after %1s -> %2").arg(waited).arg(onboarding::stepName(now)));
    next();
}

namespace {

QString cueText(const std::optional<records::OnboardingReport> &report, const QString &none)
{
    const std::optional<livecoach::CueFrame> cue
        = report ? onboarding::OnboardingCueTrigger::demoCue(*report) : std::nullopt;
    // A missing report, no cue and a cue without a pill all give the caller's fallback text.
    return cue && cue->pill ? *cue->pill : none;
}

} // namespace

void OnboardingWalk::proofCheck()
{
    const onboarding::OnboardingState &state = *m_flow->state();
    shot(shotNumber(m_cycle) + QStringLiteral("-prove"));
    // Two views of the same report are logged for comparison: the one the page shows, and the one
    // the state holds as received.
    const std::optional<records::OnboardingReport> shown = state.shownReport();
    log(QStringLiteral("reached prove. cue: ") + cueText(shown, QStringLiteral("NONE")));
    log(QStringLiteral("  raw:     ") + reportCounts(state.report()));
    log(QStringLiteral("  trusted: ") + reportCounts(shown));
    // The verdict rests on the raw report alone: one competitor or more selects the first line,
    // none or no report the second.
    const bool delivered = state.report() && countOf(state.report()->mainCompetitors) > 0;
    log(QStringLiteral("  => ")
        + (delivered ? QStringLiteral("CAUSE B: trustedReport is stripping delivered fields")
                     : QStringLiteral("CAUSE A: backend has not delivered")));
    // With a cue already there the process ends here, so the waiting below is only for a report
    // that has none yet.
    if (shown && onboarding::OnboardingCueTrigger::demoCue(*shown))
        finish();
    log(QStringLiteral("  cue not ready; waiting as the screen does..."));
    refreshForCue(0);
}

void OnboardingWalk::refreshForCue(int waited)
{
    pause(kAnalysisPause, [this, waited] {
        // The next pause starts only after this refresh has called back, so refreshes do not
        // overlap, and the time they take is not counted in waited.
        m_flow->state()->refreshReport([this, waited] {
            const int now = waited + int(std::chrono::seconds(kAnalysisPause).count());
            const std::optional<records::OnboardingReport> shown = m_flow->state()->shownReport();
            const bool cue = shown && onboarding::OnboardingCueTrigger::demoCue(*shown);
            // With 5 s pauses the count runs 5, 10 and so on to 120, which makes 24 refreshes at
            // most.
            if (!cue && now < kCueLimit) {
                refreshForCue(now);
                return;
            }
            log(QStringLiteral("  after %1s -> cue: %2").arg(now).arg(cueText(shown, QStringLiteral("STILL NONE"))));
            shot(QStringLiteral("09-prove-settled"));
            finish();
        });
    });
}

void OnboardingWalk::log(const QString &line)
{
    m_lines << line;
    // The line is passed as an argument and not as the format, so a percent sign in it is printed
    // as it is.
    qCInfo(lcWalk, "WALK %s", qUtf8Printable(line));
}

void OnboardingWalk::shot(const QString &name)
{
    // A failed picture leaves the file missing; the walk goes on.
    PreviewShot::write(m_view.get(), QDir(m_folder).filePath(name + QStringLiteral(".png")));
}

void OnboardingWalk::pause(std::chrono::milliseconds duration, std::function<void()> next)
{
    // The walk is passed as the timer's context, as the continuations capture it by bare pointer.
    Clock::shared().singleShot(duration, this, std::move(next));
}

void OnboardingWalk::finish()
{
    // Written before exitNow, which ends the process; this is the one place where the collected
    // lines reach walk.log.
    HarnessOutput::writeFile(QDir(m_folder).filePath(QStringLiteral("walk.log")), m_lines.join(u'\n').toUtf8());
    HarnessOutput::exitNow(0);
}

} // namespace ph::harness

#include "moc_OnboardingWalk.cpp"
