/*
 * Runs the enrolment step through three phases: Intro shows the lines, Recording listens, and
 * Review shows which names were heard. primaryAction() and secondaryAction() pick the move from
 * the current phase, and the recorder's stop callback carries a finished reading into judge(),
 * which fills the review. A reading begun before the speech model is in place is remembered in
 * m_startWhenModelArrives and started by modelArrived(). What the user achieved collects in
 * m_earned and is handed to the onboarding state by complete(), which takes effect once.
 */
#include "onboarding/OnboardingEnrollmentModel.h"

#include "onboarding/FollowState.h"
#include "onboarding/OnboardingCueTrigger.h"
#include "onboarding/OnboardingState.h"
#include "onboarding/SetupServices.h"
#include "onboarding/SystemWords.h"
#include "recorder/OrvoEnrollmentRecorder.h"
#include "recorder/OrvoStores.h"
#include "speech/OrvoModelManager.h"

#include <QLoggingCategory>
#include <QPointer>

namespace ph::onboarding {

Q_LOGGING_CATEGORY(lcEnrollmentStep, "com.Tarnwick.Mirel.onboarding.OnboardingEnrollmentModel", QtInfoMsg)

namespace {

using recorder::OrvoEnrollment::Match;
using recorder::OrvoEnrollment::Phrase;

// The path is looked up on each call, so a word list set in the services is used in place of the
// default one.
const SystemWords &systemWords()
{
    const QString path = SetupServices::current().wordListPath;
    return SystemWords::at(path.isEmpty() ? QString::fromLatin1(SystemWords::kDefaultPath) : path);
}

// Translates the recorder's matches into the cue trigger's own type. The nearest word of a miss
// becomes heardAs, which later decides between a correction and nothing.
QList<EnrollmentMatch> cueMatches(const QList<Match> &matches)
{
    QList<EnrollmentMatch> list;
    for (const Match &match : matches)
        list.append(match.kind == Match::Kind::Hit ? EnrollmentMatch::hit(match.token)
                                                   : EnrollmentMatch::miss(match.token, match.nearest));
    return list;
}

} // namespace

OnboardingEnrollmentModel::OnboardingEnrollmentModel(QObject *parent)
    : QObject(parent)
    , m_models(SetupServices::current().models)
    , m_recorder(SetupServices::current().recorder())
    , m_lines(new EnrollmentLinesModel(this))
    , m_review(new EnrollmentReviewModel(this))
{
    using Recorder = recorder::OrvoEnrollmentRecorder;
    connect(m_recorder.get(), &Recorder::heardTextChanged, this, &OnboardingEnrollmentModel::changed);
    connect(m_recorder.get(), &Recorder::isRecordingChanged, this, &OnboardingEnrollmentModel::changed);
    connect(m_recorder.get(), &Recorder::startErrorChanged, this, &OnboardingEnrollmentModel::changed);
    connect(m_recorder.get(), &Recorder::transcriptionErrorChanged, this, &OnboardingEnrollmentModel::changed);
    // The model manager is optional. Without one the step treats the model as no obstacle and
    // startReading() goes straight to the recorder.
    if (m_models) {
        using Models = speech::OrvoModelManager;
        connect(m_models, &Models::progressChanged, this, &OnboardingEnrollmentModel::changed);
        connect(m_models, &Models::upgradeErrorChanged, this, &OnboardingEnrollmentModel::changed);
        connect(m_models, &Models::isUpgradingChanged, this, &OnboardingEnrollmentModel::changed);
        // This signal goes to modelArrived() rather than straight to changed(), since it may also
        // have to start a waiting reading; modelArrived() emits changed() itself.
        connect(m_models, &Models::hasModelChanged, this, &OnboardingEnrollmentModel::modelArrived);
    }
    loadPhrases();
}

OnboardingEnrollmentModel::~OnboardingEnrollmentModel()
{
    // Whatever way the step went, the microphone closes with it.
    m_recorder->stop();
}

void OnboardingEnrollmentModel::setOnboarding(OnboardingState *onboarding)
{
    // A report arriving later rewrites the lines only in Intro and after begin(). During a reading
    // or its review they must stay, because names() takes from them the names the reading is
    // judged against.
    const auto reload = [this] {
        if (m_didLoad && m_phase == Phase::Intro)
            loadPhrases();
    };
    if (!followState(m_onboarding, onboarding, this, {&OnboardingState::reportChanged}, reload))
        return;
    loadPhrases();
    emit onboardingChanged();
}

void OnboardingEnrollmentModel::setFirstName(const QString &name)
{
    if (m_firstName == name)
        return;
    m_firstName = name;
    // Outside Intro the new name is stored but the lines are left as they are, so the user is not
    // judged on a line that was not read.
    if (m_phase == Phase::Intro)
        loadPhrases();
    emit firstNameChanged();
}

// Builds the script from the first name, the company and the first main competitor, each of which
// may be missing. An empty first name is passed as no name at all.
void OnboardingEnrollmentModel::loadPhrases()
{
    std::optional<QString> company;
    std::optional<QString> competitor;
    if (m_onboarding) {
        if (const auto report = m_onboarding->shownReport()) {
            company = report->companyName;
            if (report->mainCompetitors && !report->mainCompetitors->isEmpty())
                competitor = report->mainCompetitors->first();
        }
    }
    const std::optional<QString> name = m_firstName.isEmpty() ? std::nullopt : std::optional(m_firstName);
    QList<Phrase> phrases = recorder::OrvoEnrollment::script(name, company, competitor);
    // With nothing to build a script from, one line without known names takes its place, so there
    // is still something to read for the microphone check.
    if (phrases.isEmpty())
        phrases.append({QString::fromUtf8(kMicCheckLine), {}});
    m_lines->setPhrases(phrases);
    emit changed();
}

QString OnboardingEnrollmentModel::phaseName() const
{
    switch (m_phase) {
    case Phase::Intro: return QStringLiteral("intro");
    case Phase::Recording: return QStringLiteral("recording");
    case Phase::Review: return QStringLiteral("review");
    }
    return {};
}

QStringList OnboardingEnrollmentModel::names() const
{
    // Taken from the lines now shown, so the names judged are those the user was asked to read.
    return recorder::OrvoEnrollment::uniqueTokens(m_lines->phrases());
}

QString OnboardingEnrollmentModel::subtitle() const
{
    if (isMicCheck())
        return tr("Read this line out loud so we can check your mic is coming through clearly.");
    const qsizetype count = m_lines->phrases().size();
    if (count == 1)
        return tr("Read this line out loud. Parleyhound learns how you say the names that matter, so your first "
                  "meeting gets them right.");
    return tr("Read these %1 lines out loud. Parleyhound learns how you say the names that matter, so your first "
              "meeting gets them right.")
        .arg(count);
}

QString OnboardingEnrollmentModel::primaryLabel() const
{
    switch (m_phase) {
    case Phase::Intro: return isMicCheck() ? tr("Check my mic") : tr("Start reading");
    case Phase::Recording: return waitingForModel() ? tr("Stop waiting") : tr("I’m done reading");
    case Phase::Review: return tr("Sounds right, keep going");
    }
    return {};
}

QString OnboardingEnrollmentModel::primaryIcon() const
{
    switch (m_phase) {
    case Phase::Intro: return QStringLiteral("mic.fill");
    case Phase::Recording: return QStringLiteral("stop.fill");
    case Phase::Review: return QStringLiteral("arrow.right");
    }
    return {};
}

QString OnboardingEnrollmentModel::secondaryLabel() const
{
    return m_phase == Phase::Review ? tr("Read again") : tr("Skip for now");
}

bool OnboardingEnrollmentModel::isRecording() const
{
    return m_recorder->isRecording();
}

// True from the moment the start is put off until recording begins or the wait is called off. The
// button text, the listening texts and finishReading() all depend on it.
bool OnboardingEnrollmentModel::waitingForModel() const
{
    return m_phase == Phase::Recording && m_startWhenModelArrives && !isRecording();
}

QString OnboardingEnrollmentModel::listeningLabel() const
{
    if (waitingForModel())
        return tr("Waiting for the speech model");
    return isRecording() ? tr("Listening…") : tr("What we heard");
}

// Heard text wins over the hints, and it stays visible after recording has stopped; the hints
// appear only while there is none.
QString OnboardingEnrollmentModel::listeningText() const
{
    if (!listeningEmpty())
        return m_recorder->heardText();
    if (waitingForModel())
        return tr("The reading starts once the speech model is in place.");
    return isRecording() ? tr("Go ahead, start reading.") : tr("Nothing yet.");
}

bool OnboardingEnrollmentModel::listeningEmpty() const
{
    return m_recorder->heardText().isEmpty();
}

QString OnboardingEnrollmentModel::startError() const
{
    // The recorder's start failure, or its failed transcription of the
    // reading.
    if (const auto error = m_recorder->startError())
        return *error;
    return m_recorder->transcriptionErrorText();
}

QString OnboardingEnrollmentModel::modelNote() const
{
    // Nothing to say without a manager or with the model in place. Otherwise a running download
    // shows its progress, and one that is not running shows its error text.
    if (!m_models || m_models->hasModel())
        return {};
    if (m_models->isUpgrading())
        return m_models->progressText();
    return m_models->upgradeErrorText();
}

// A failure counts only while no model is in place and no download runs, so an error left from an
// earlier attempt is not reported as a failure during a retry.
bool OnboardingEnrollmentModel::modelFailed() const
{
    return m_models && !m_models->hasModel() && !m_models->isUpgrading() && m_models->upgradeError().has_value();
}

QString OnboardingEnrollmentModel::modelDetails() const
{
    return modelFailed() ? m_models->upgradeErrorDetails() : QString();
}

void OnboardingEnrollmentModel::retryModel()
{
    if (m_models)
        m_models->retry();
}

// Starts a reading that was waiting for the model. Also reached when the model's presence changes
// for other reasons, hence the checks before the start.
void OnboardingEnrollmentModel::modelArrived()
{
    emit changed();
    if (!m_models || !m_models->hasModel() || !m_startWhenModelArrives)
        return;
    // Cleared before the remaining checks, so one wait leads to at most one start, even if the
    // signal comes again.
    m_startWhenModelArrives = false;
    // The user may have left or gone back in the meantime, and the recorder may already be
    // recording or loading; in these cases the microphone is not started.
    if (m_phase != Phase::Recording || m_leaving || m_recorder->isRecording() || m_recorder->isLoading())
        return;
    qCInfo(lcEnrollmentStep, "Speech model in place: the reading starts");
    m_recorder->start();
}

// The name the sample cue is about, as outcome() needs it to compare with the tokens. "Acme came
// up" gives "Acme"; a pill without that ending is returned whole and then fires only if it equals
// a token itself.
std::optional<QString> OnboardingEnrollmentModel::demoCueSubject() const
{
    if (!m_onboarding)
        return std::nullopt;
    const auto report = m_onboarding->shownReport();
    if (!report)
        return std::nullopt;
    const auto cue = OnboardingCueTrigger::demoCue(*report);
    if (!cue || !cue->pill)
        return std::nullopt;
    const QString &pill = *cue->pill;
    const qsizetype at = pill.indexOf(QLatin1String(" came up"));
    return at < 0 ? pill : pill.left(at);
}

// Takes effect once, however often the step is shown. Setting m_didLoad also opens the way for the
// reload that setOnboarding() ties to a changed report.
void OnboardingEnrollmentModel::begin()
{
    if (m_didLoad)
        return;
    m_didLoad = true;
    loadPhrases();
    // The reading needs the speech model: with none in place its download
    // starts now, while the user reads the lines.
    if (m_models && !m_models->hasModel())
        m_models->ensureModel();
    if (m_onboarding && !m_onboarding->hasReport())
        m_onboarding->refreshReport(); // the lines follow when it arrives
}

void OnboardingEnrollmentModel::leave()
{
    // Cleared so that a model arriving after the user has left does not open the microphone. The
    // stop has no callback here, so this call does not lead to a judged reading.
    m_startWhenModelArrives = false;
    m_recorder->stop();
}

void OnboardingEnrollmentModel::primaryAction()
{
    switch (m_phase) {
    case Phase::Intro: return startReading();
    case Phase::Recording: return finishReading();
    case Phase::Review: return complete();
    }
}

void OnboardingEnrollmentModel::secondaryAction()
{
    // Review offers another reading; Intro and Recording both skip, which ends the step with
    // whatever was earned so far.
    if (m_phase == Phase::Review)
        readAgain();
    else
        complete();
}

void OnboardingEnrollmentModel::startReading()
{
    // A new reading is judged on its own words: a silent one must not pass
    // on what the previous one heard.
    m_recorder->clearHeardText();
    // The phase changes before the recorder starts, since modelArrived() starts a waiting reading
    // only in Recording.
    setPhase(Phase::Recording);
    if (m_models && !m_models->hasModel()) {
        // No model yet: the reading starts once it is in place. While it
        // downloads the step shows its share rather than a start error.
        m_startWhenModelArrives = true;
        // setPhase() has already signalled, but before the flag was set; without this second
        // signal the labels would not show that the step is waiting.
        emit changed();
        // True means the model is on its way, and modelArrived() does the rest. On false the
        // recorder is started at once, and the flag stays set so that a model arriving later can
        // still start the reading.
        if (m_models->ensureModel())
            return;
    }
    m_recorder->start();
}

void OnboardingEnrollmentModel::finishReading()
{
    // Still waiting for the model: nothing was read, so nothing is judged;
    // the lines come back.
    if (waitingForModel()) {
        m_startWhenModelArrives = false;
        setPhase(Phase::Intro);
        return;
    }
    m_startWhenModelArrives = false;
    // The callback may run after this object is gone, so it holds a QPointer and checks it before
    // touching a member.
    QPointer<OnboardingEnrollmentModel> self(this);
    // By the time the result comes the user may have skipped the step (m_leaving) or gone back to
    // the lines (Intro). The reading is then dropped, so it cannot bring up a review nobody is
    // waiting for.
    m_recorder->stop([self](const recorder::OrvoEnrollmentRecorder::StopResult &heard) {
        if (!self || self->m_leaving || self->m_phase == Phase::Intro)
            return;
        // Not transcribed: the error shows and the reading starts again.
        if (!heard)
            return self->setPhase(Phase::Intro);
        self->judge(*heard);
    });
}

// Turns the heard text into review rows: one summary of the hits, if there are any, then a row for
// each miss in match order. With "Acme" hit and "Birk" missed as "birc", the rows are a Summary
// for "Acme" and a Teach row for "Birk", with a heard count of 1.
void OnboardingEnrollmentModel::judge(const QString &heard)
{
    const SystemWords &words = systemWords();
    QList<Match> matches = recorder::OrvoEnrollment::match(names(), heard);
    for (Match &match : matches) {
        // An ordinary word is never offered: its correction would rewrite it
        // in every later transcript.
        if (match.kind == Match::Kind::Miss && match.nearest && words.contains(*match.nearest))
            match.nearest.reset();
    }
    // Stored after ordinary words were removed, so the cue check here and the one in teach() see
    // the same matches: a miss whose nearest word was dropped gives no cue to wait for.
    m_matches = matches;
    m_confirmed.clear();

    QList<EnrollmentReviewModel::Row> rows;
    QStringList heardNames;
    for (const Match &match : matches) {
        if (match.kind == Match::Kind::Hit)
            heardNames.append(match.token);
    }
    if (!heardNames.isEmpty()) {
        rows.append({EnrollmentReviewModel::Kind::Summary, heardNames.join(QStringLiteral(", ")), {}, {}});
        // One name heard is enough to earn the step. Nothing in this code sets the flag back, so a
        // poorer second reading does not take it away.
        m_earned = true;
    }
    for (const Match &match : matches) {
        // Without a nearest word there is nothing to correct from, so the row says the name was
        // missed and offers no teaching.
        if (match.kind == Match::Kind::Miss)
            rows.append({match.nearest ? EnrollmentReviewModel::Kind::Teach : EnrollmentReviewModel::Kind::Missed,
                         match.token,
                         match.nearest.value_or(QString()),
                         {}});
    }
    // No matches means there were no names to judge, which differs from names that were all
    // missed: those have rows of their own.
    if (matches.isEmpty())
        rows.append({EnrollmentReviewModel::Kind::MicCheck, {}, {}, {}});
    m_review->setRows(rows, int(heardNames.size()));

    // The cue is revealed at once only if its own subject was among the hits. If that name was
    // missed but has a word to correct, teach() reveals the cue later.
    if (OnboardingCueTrigger::outcome(cueMatches(m_matches), demoCueSubject()).kind
        == OnboardingCueTrigger::Outcome::Kind::Fire)
        revealCue();
    qCInfo(lcEnrollmentStep, "Reading judged: %d names, %d heard", int(matches.size()), int(heardNames.size()));
    setPhase(Phase::Review);
}

// Saves the heard word with the name it stands for, then marks the row as taught. Rows of another
// kind are ignored, so a second call for a taught row saves nothing again.
void OnboardingEnrollmentModel::teach(int row)
{
    if (row < 0 || row >= m_review->rows().size())
        return;
    // Worked on as a copy, because updateRow() compares the new value with the stored row to see
    // whether anything changed.
    EnrollmentReviewModel::Row value = m_review->rows().at(row);
    if (value.kind != EnrollmentReviewModel::Kind::Teach)
        return;
    if (!SetupServices::current().dictionaryStore().add(value.heard, value.name, true)) {
        qCWarning(lcEnrollmentStep, "A taught word could not be saved");
        // The row keeps its Teach kind, so the user can try again, and neither m_earned nor the
        // cue is touched.
        value.problem = tr("We couldn’t save that word. Try again.");
        m_review->updateRow(row, value);
        return;
    }
    m_earned = true;
    m_confirmed.insert(value.name);
    // m_matches still lists the name as a miss, so the outcome remains AwaitingCorrection after
    // the save. Comparing its token with the taught name keeps the cue from appearing when a
    // different name was taught.
    const auto outcome = OnboardingCueTrigger::outcome(cueMatches(m_matches), demoCueSubject());
    if (outcome.kind == OnboardingCueTrigger::Outcome::Kind::AwaitingCorrection
        && outcome.token.compare(value.name, Qt::CaseInsensitive) == 0)
        revealCue();
    value.kind = EnrollmentReviewModel::Kind::Taught;
    // Removes the message of an earlier failed save, which would otherwise stay on the taught row.
    value.problem.clear();
    m_review->updateRow(row, value);
}

void OnboardingEnrollmentModel::complete()
{
    if (m_leaving)
        return;
    // Set before the stop, so that a second press is ignored and a finishReading() callback still
    // to come drops its result. Nothing in this code clears it again.
    m_leaving = true;
    m_startWhenModelArrives = false;
    QPointer<OnboardingEnrollmentModel> self(this);
    // The onboarding moves on only from the callback, once the recorder has answered the stop. The
    // heard text is ignored; what counts is m_earned.
    m_recorder->stop([self](const recorder::OrvoEnrollmentRecorder::StopResult &) {
        if (self && self->m_onboarding)
            self->m_onboarding->completeEnrollment(self->m_earned);
    });
}

void OnboardingEnrollmentModel::readAgain()
{
    m_startWhenModelArrives = false;
    QPointer<OnboardingEnrollmentModel> self(this);
    // The old matches and rows are cleared only when the recorder answers, together with the
    // return to Intro, so the review stays on screen until then. m_earned is kept.
    m_recorder->stop([self](const recorder::OrvoEnrollmentRecorder::StopResult &) {
        if (!self)
            return;
        self->m_matches.clear();
        self->m_confirmed.clear();
        self->m_review->setRows({}, 0);
        self->setPhase(Phase::Intro);
    });
}

void OnboardingEnrollmentModel::setPhase(Phase phase)
{
    // Setting the phase it is already in emits nothing, so a caller that has changed other values
    // must signal them itself.
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit changed();
}

void OnboardingEnrollmentModel::revealCue()
{
    if (m_onboarding)
        m_onboarding->revealCue();
}

} // namespace ph::onboarding

#include "moc_OnboardingEnrollmentModel.cpp"
