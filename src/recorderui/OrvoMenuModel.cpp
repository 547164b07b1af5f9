/*
 * Gathers the state of the recorder, the speech models, the session and the upcoming meetings into
 * what the menu shows. follow connects the services RecorderUi holds at that moment, and nearly
 * every signal leads to refresh, which reads everything anew and emits changed only when a shown
 * value differs. A one-shot timer calls refresh for changes that come with time alone. The static
 * functions take plain values, so each text and state can be worked out without the services. The
 * actions at the end go to the coordinator, the controller or the application's events.
 */
#include "recorderui/OrvoMenuModel.h"

#include "calls/MeetingsRouter.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "design/Theme.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoSpeechRules.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorderui/OrvoMenuSections.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderUi.h"
#include "shell/AppEvents.h"
#include "speech/OrvoModelManager.h"

#include <QUuid>

#include <algorithm>

namespace ph::recorderui {

namespace {

QColor token(QStringView name)
{
    return design::namedColor(name);
}

// A switch of the menu: the stored value, else the registered default, else on.
bool switchValue(const QString &key)
{
    const QVariant value = RecorderUi::instance().defaults().object(key);
    return value.isValid() ? value.toBool() : true;
}

} // namespace

QString OrvoMenuModel::modelNameFor(const QString &activeModel)
{
    // Any other model gives an empty name, and statusLineFor then leaves out its tail.
    if (activeModel == QLatin1String("base.en") || activeModel == QLatin1String("tiny.en"))
        return activeModel;
    return {};
}

QString OrvoMenuModel::statusLineFor(bool running, bool awaitingSpeech, qint64 elapsedSeconds,
                                     const QString &activeModel, const QString &download, const QString &kept)
{
    // While idle, kept recordings come before a download, and a download before the standing text.
    // While recording, the kept text is not shown, and download progress takes the place of the
    // model's name after the dot.
    if (!running && !kept.isEmpty())
        return kept;
    if (!running)
        return download.isEmpty() ? QStringLiteral("Local meeting transcription") : download;
    const QString model = download.isEmpty() ? modelNameFor(activeModel) : download;
    const QString tail = model.isEmpty() ? QString() : QStringLiteral(" · ") + model;
    if (awaitingSpeech)
        return QStringLiteral("Waiting for the call") + tail;
    return QStringLiteral("Recording · ") + recorder::formatElapsed(elapsedSeconds) + tail;
}

OrvoMenuModel::RecordButton OrvoMenuModel::recordButtonFor(bool running, bool fullySignedIn)
{
    // Running is tested before the sign-in, so a recording can be stopped from the menu even when
    // the session is no longer signed in.
    if (running)
        return {QStringLiteral("Stop"), token(u"ink"), token(u"fillHover")};
    return {fullySignedIn ? QStringLiteral("Record") : QStringLiteral("Sign in to record"), QColor(Qt::white),
            token(u"ink")};
}

bool OrvoMenuModel::badgeFor(bool running, const std::optional<recorder::OrvoNudge> &nudge, bool hasRanked,
                             const QDateTime &now)
{
    // A running recording hides the badge; otherwise one ranked item is enough, even with no
    // meeting near.
    if (running)
        return false;
    return hasRanked || recorder::OrvoUpcomingSelector::startsSoon(nudge, now, kBadgeWindow);
}

OrvoMenuModel::OrvoMenuModel(QObject *parent)
    : QObject(parent)
    , m_ranked(std::make_unique<OrvoAideItemsModel>())
    , m_nextMeeting(std::make_unique<OrvoNextMeetingModel>())
{
    // This link is not put in m_links, as follow clears those and must still be called at the next
    // install. The switches are announced too, because the defaults may now be others.
    connect(&RecorderUi::instance(), &RecorderUi::installed, this, [this] {
        follow();
        refresh();
        emit switchesChanged();
    });
    follow();
    refresh();
}

OrvoMenuModel::~OrvoMenuModel()
{
    // QObject's own destructor would cut these links only after the members are destroyed; a
    // signal arriving in between would run refresh on models that are gone.
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
}

void OrvoMenuModel::follow()
{
    // Old links go first, so calling follow again never makes a signal refresh twice. Each service
    // may be absent and is then skipped; the next install brings another chance to connect it.
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    const RecorderUi &ui = RecorderUi::instance();
    const auto again = [this] {
        refresh();
    };
    if (recorder::OrvoTranscriptionCoordinator *coordinator = ui.coordinator()) {
        m_links << connect(coordinator, &recorder::RecordingControl::isRunningChanged, this, again)
                << connect(coordinator, &recorder::OrvoTranscriptionCoordinator::awaitingSpeechChanged, this, again)
                << connect(coordinator, &recorder::OrvoTranscriptionCoordinator::elapsedSecondsChanged, this, again);
    }
    if (speech::OrvoModelManager *models = ui.models()) {
        m_links << connect(models, &speech::OrvoModelManager::activeModelChanged, this, again)
                << connect(models, &speech::OrvoModelManager::hasModelChanged, this, again)
                << connect(models, &speech::OrvoModelManager::progressChanged, this, again)
                << connect(models, &speech::OrvoModelManager::upgradeErrorChanged, this, again);
    }
    if (AuthManager *session = ui.session())
        m_links << connect(session, &AuthManager::isFullySignedInChanged, this, again);
    if (OrvoWidgetController *controller = ui.controller())
        m_links << connect(controller, &OrvoWidgetController::keptRunsChanged, this, again);
    if (recorder::OrvoUpcomingMonitor *upcoming = ui.upcoming())
        m_links << connect(upcoming, &recorder::OrvoUpcomingMonitor::refreshed, this, again);
    m_links << connect(&ui.defaults(), &platform::UserDefaults::changed, this, [this](const QString &key) {
        if (key == kAutoStartKey || key == kHideFromShareKey)
            emit switchesChanged();
    });
    // The countdown and the badge also change with time alone (see scheduleTick).
    m_tick = ui.clock().createTimer();
    m_tick->setSingleShot(true);
    connect(m_tick.get(), &Timer::timeout, this, again);
}

void OrvoMenuModel::scheduleTick(const QDateTime &now, const std::optional<recorder::OrvoNudge> &nudge)
{
    if (!m_tick)
        return;
    // A tick still pending from an earlier refresh is dropped, so a meeting that moved or vanished
    // leaves none behind.
    m_tick->stop();
    if (!nudge || nudge->startsAt <= now)
        return;
    // The whole minutes drop just after each full minute before the start;
    // the badge comes at 900 s before it and goes at the start.
    const qint64 left = now.msecsTo(nudge->startsAt);
    const qint64 window = std::chrono::milliseconds(kBadgeWindow).count();
    // The extra millisecond lands just past the full minute. With 1000000 ms left the remainder is
    // 40000, so the tick comes after 40001 ms; with 30000 ms left the start itself comes first, at
    // 30000.
    qint64 delay = std::min(left, left % 60000 + 1);
    // With 905000 ms left the minute would give 5001, but the badge is due after 5000, so that is
    // taken. The delay is at least 1 ms, since left is above zero here and above window in this
    // branch.
    if (left > window)
        delay = std::min(delay, left - window);
    m_tick->start(std::chrono::milliseconds(delay));
}

bool OrvoMenuModel::running() const
{
    const recorder::OrvoTranscriptionCoordinator *coordinator = RecorderUi::instance().coordinator();
    return coordinator && coordinator->isRunning();
}

void OrvoMenuModel::refresh()
{
    // A missing service counts as idle, empty or signed out, so refresh can run before anything is
    // installed.
    const RecorderUi &ui = RecorderUi::instance();
    const recorder::OrvoTranscriptionCoordinator *coordinator = ui.coordinator();
    const bool isRunning = coordinator && coordinator->isRunning();
    const bool awaiting = coordinator && coordinator->awaitingSpeech();
    const qint64 elapsed = coordinator ? coordinator->elapsedSeconds() : 0;
    // No name without a model in place.
    const QString model = ui.models() && ui.models()->hasModel() ? ui.models()->activeModelName() : QString();
    const QString download = ui.models() ? ui.models()->progressText() : QString();
    const QString modelError = ui.models() ? ui.models()->upgradeErrorText() : QString();
    const QString kept = ui.controller() ? ui.controller()->keptRunsText() : QString();
    const bool signedIn = ui.session() && ui.session()->isFullySignedIn();
    const QDateTime now = ui.clock().now();
    std::optional<recorder::OrvoNudge> nudge;
    QList<recorder::RankedItem> ranked;
    if (const recorder::OrvoUpcomingMonitor *upcoming = ui.upcoming()) {
        nudge = upcoming->nextBrief();
        ranked = upcoming->ranked();
    }

    // These steps come before the comparison below, because it does not cover the ranked items or
    // the next meeting. The timer must be set again even when nothing visible changed, or the
    // countdown would stop.
    m_ranked->setItems(ranked);
    m_nextMeeting->show(nudge, now);
    scheduleTick(now, nudge);

    const QString statusLine = statusLineFor(isRunning, awaiting, elapsed, model, download, kept);
    const RecordButton record = recordButtonFor(isRunning, signedIn);
    const bool badge = badgeFor(isRunning, nudge, !ranked.isEmpty(), now);
    const bool dot = recordingDotFor(isRunning, awaiting);
    // Every field stored below has to be compared here as well; one left out would change without
    // the menu hearing of it.
    if (statusLine == m_statusLine && record == m_record && badge == m_badge && dot == m_recordingDot
        && modelError == m_modelError)
        return;
    m_statusLine = statusLine;
    m_modelError = modelError;
    m_record = record;
    m_badge = badge;
    m_recordingDot = dot;
    emit changed();
}

void OrvoMenuModel::retryModel()
{
    if (speech::OrvoModelManager *models = RecorderUi::instance().models())
        models->retry();
}

QString OrvoMenuModel::toolTip() const
{
    // Tray hosts show no text beside the icon: the running clock, or the
    // kept recordings being transcribed, go here.
    const OrvoWidgetController *controller = RecorderUi::instance().controller();
    if (!running() && (!controller || controller->keptRunsText().isEmpty()))
        return QStringLiteral("Parleyhound");
    // The status line is the one the last refresh stored, while the test above asks the services
    // directly.
    return QStringLiteral("Parleyhound\n") + m_statusLine;
}

bool OrvoMenuModel::autoStart() const
{
    return switchValue(kAutoStartKey);
}

void OrvoMenuModel::setAutoStart(bool on)
{
    // Compared with the value in effect, not the stored one: with nothing stored and no default
    // the switch is on, so turning it on writes nothing. switchesChanged is not emitted here; it
    // comes from the defaults' own signal connected in follow.
    if (on != autoStart())
        RecorderUi::instance().defaults().set(kAutoStartKey, on);
}

bool OrvoMenuModel::hideFromShare() const
{
    return switchValue(kHideFromShareKey);
}

void OrvoMenuModel::setHideFromShare(bool on)
{
    // Only stored: no X11 or Wayland facility keeps a window out of screen
    // sharing, so the widget's panel has nothing to apply.
    if (on != hideFromShare())
        RecorderUi::instance().defaults().set(kHideFromShareKey, on);
}

void OrvoMenuModel::recordOrStop()
{
    const RecorderUi &ui = RecorderUi::instance();
    // Stopping is handled first and needs no sign-in, in line with the button's text in
    // recordButtonFor.
    if (recorder::OrvoTranscriptionCoordinator *coordinator = ui.coordinator();
        coordinator && coordinator->isRunning()) {
        coordinator->stop();
        return;
    }
    if (ui.session() && ui.session()->isFullySignedIn()) {
        // The widget's record refuses while a live-coached call runs and
        // shows why; the menu never starts the coordinator beside one.
        if (OrvoWidgetController *controller = ui.controller())
            controller->record();
        return;
    }
    // Reached without a session or with one not fully signed in, when the button reads as a
    // request to sign in.
    shell::AppEvents::instance().post(shell::AppEvents::openSignIn);
}

void OrvoMenuModel::openMeetings()
{
    // The null id names no particular meeting.
    calls::MeetingsRouter::instance().open(QUuid());
}

} // namespace ph::recorderui

#include "moc_OrvoMenuModel.cpp"
