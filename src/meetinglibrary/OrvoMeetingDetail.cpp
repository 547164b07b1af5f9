/*
 * Holds the state behind one meeting's page: it takes a stored meeting, spreads it over the list
 * models, and passes the user's actions on to the stores, the player and the resummarizer.
 * Changing the id clears everything through reset() and then fills it through apply(), which also
 * runs when the history reports a changed copy. The recording and its waveform are fetched in
 * appeared(), once the meeting is known. A generation number raised by reset() lets late answers
 * for an earlier meeting be recognised and dropped.
 */
#include "meetinglibrary/OrvoMeetingDetail.h"

#include "core/Log.h"
#include "intelligence/MeetingSyncUploader.h"
#include "intelligence/Resummarize.h"
#include "meetinglibrary/DetailRules.h"
#include "platform/UserDefaults.h"
#include "recorder/MeetingIntelligence.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/SpeakerAttribution.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

namespace ph::meetinglibrary {

namespace Formatter = recorder::OrvoTranscriptFormatter;
using recorder::OrvoMeeting;

namespace {

Q_LOGGING_CATEGORY(lcDetail, "ph.meetinglibrary.detail")

const QString kNotSaved = QStringLiteral("Couldn't save that change");

// Created on first use. Each detail copies the services when it is built, so a later
// setDefaultServices() reaches only the details made after it.
OrvoMeetingDetail::Services &sharedServices()
{
    static OrvoMeetingDetail::Services services;
    return services;
}

// Names already saved with the meeting go into the resolution together with the lines and the
// company; when nothing can be resolved the map is empty rather than absent.
QMap<QString, QString> resolvedNames(const OrvoMeeting &meeting)
{
    const auto company = meeting.company ? std::optional(meeting.company->name) : std::nullopt;
    return recorder::resolveSpeakerNames(meeting.lines, company, meeting.speakerNames)
        .value_or(QMap<QString, QString>());
}

} // namespace

void OrvoMeetingDetail::setDefaultServices(const Services &services)
{
    sharedServices() = services;
}

const OrvoMeetingDetail::Services &OrvoMeetingDetail::defaultServices()
{
    return sharedServices();
}

OrvoMeetingDetail::OrvoMeetingDetail(QObject *parent)
    : OrvoMeetingDetail(defaultServices(), parent)
{ }

OrvoMeetingDetail::OrvoMeetingDetail(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_turns(std::make_unique<TurnListModel>())
    , m_commitments(std::make_unique<CommitmentListModel>())
    , m_bullets(std::make_unique<TextListModel>())
    , m_openQuestions(std::make_unique<TextListModel>())
    , m_people(std::make_unique<PeopleListModel>())
    , m_topics(std::make_unique<TopicListModel>())
    , m_markers(std::make_unique<MarkerListModel>())
    , m_sections(std::make_unique<SectionListModel>())
{
    // A service left null falls back to the shared instance, here and in the accessors below, so a
    // caller need only fill in what it wants to replace.
    Clock &clock = m_services.clock ? *m_services.clock : Clock::shared();
    m_player = std::make_unique<OrvoAudioPlayer>(clock);
    m_statusTimer = clock.createTimer();
    m_statusTimer->setSingleShot(true);
    connect(m_statusTimer.get(), &Timer::timeout, this, [this] {
        m_statusText.clear();
        emit statusChanged();
    });
    connect(&history(), &recorder::OrvoHistoryStore::meetingsChanged, this, &OrvoMeetingDetail::storeChanged);
    connect(&history(), &recorder::OrvoHistoryStore::removed, this, &OrvoMeetingDetail::meetingRemoved);
    connect(&decisionStore(), &recorder::OrvoDecisionStore::decisionsChanged, this,
            &OrvoMeetingDetail::refreshCommitments);
    connect(&dictionary(), &recorder::OrvoDictionaryStore::entriesChanged, this,
            [this] { m_turns->setCorrections(dictionary().entries()); });
    // The connection above reports later changes only, so the entries that already exist are
    // handed over once here.
    m_turns->setCorrections(dictionary().entries());
}

OrvoMeetingDetail::~OrvoMeetingDetail() = default;

recorder::OrvoHistoryStore &OrvoMeetingDetail::history() const
{
    return m_services.history ? *m_services.history : recorder::OrvoHistoryStore::shared();
}

recorder::OrvoDecisionStore &OrvoMeetingDetail::decisionStore() const
{
    return m_services.decisions ? *m_services.decisions : recorder::OrvoDecisionStore::shared();
}

recorder::OrvoDictionaryStore &OrvoMeetingDetail::dictionary() const
{
    return m_services.dictionary ? *m_services.dictionary : recorder::OrvoDictionaryStore::shared();
}

Formatter::Footer OrvoMeetingDetail::footer() const
{
    platform::UserDefaults &defaults = m_services.defaults ? *m_services.defaults : platform::UserDefaults::standard();
    // Read as a variant so that a missing setting can be told from one stored as false: missing
    // counts as on.
    const QVariant value = defaults.object(QStringLiteral("orvoExportFooter"));
    return Formatter::exportFooter(value.isValid() ? value.toBool() : true,
                                   defaults.boolValue(QStringLiteral("meetingSyncEnabled")));
}

QString OrvoMeetingDetail::meetingIdText() const
{
    // A null QUuid would print as a row of zeros, so it is turned into empty text.
    return m_meetingId.isNull() ? QString() : m_meetingId.toString(QUuid::WithoutBraces);
}

void OrvoMeetingDetail::setMeetingId(const QString &text)
{
    // Text that is not a UUID parses to the null id, so it is handled just like empty text.
    const QUuid id = QUuid::fromString(text);
    if (id == m_meetingId)
        return;
    // Remembered before disappeared() clears the flag. A page on screen is taken through a full
    // leave and return, which stops the old meeting's playback and loads the new one's recording.
    const bool onScreen = m_onScreen;
    if (onScreen)
        disappeared();
    reset();
    m_meetingId = id;
    // show() announces the change through apply(); without a stored meeting the cleared state has
    // to be announced here.
    if (const auto stored = history().meeting(id))
        show(*stored);
    else
        emit meetingChanged();
    if (onScreen)
        appeared();
}

void OrvoMeetingDetail::reset()
{
    // Work still running carries the number it started with, so raising it makes those answers
    // stale. m_resummarizing is left alone, because a regeneration under way goes on after the
    // page has moved to another meeting. The id is left to the callers, which set it right after
    // this.
    ++m_generation;
    m_meeting.reset();
    m_speakerNames.clear();
    m_audioPath.reset();
    m_peaks.clear();
    m_peaksDecoding = false;
    m_statusText.clear();
    m_statusTimer->stop();
    m_turns->setTurns({}, OrvoMeeting {});
    m_turns->setNames({});
    m_commitments->setRows({});
    m_bullets->setTexts({});
    m_openQuestions->setTexts({});
    m_people->setPeople({});
    m_topics->setTopics({});
    m_markers->setTopics({});
    m_sections->setTopics({});
    emit recordingChanged();
    emit peaksChanged();
    emit statusChanged();
}

void OrvoMeetingDetail::show(const OrvoMeeting &meeting)
{
    // The same meeting shown again skips the reset, so its recording path and peaks survive.
    if (meeting.id != m_meetingId) {
        reset();
        m_meetingId = meeting.id;
    }
    apply(meeting);
}

void OrvoMeetingDetail::apply(const OrvoMeeting &meeting)
{
    // A copy of some other meeting must not overwrite the page.
    if (meeting.id != m_meetingId)
        return;
    // Worked out before m_meeting is overwritten below. A new summary or speaker name leaves both
    // values equal, so the turn rows are not rebuilt for it; names are set separately on every
    // call.
    const bool linesChanged
        = !m_meeting || m_meeting->lines != meeting.lines || m_meeting->startedAt != meeting.startedAt;
    m_meeting = meeting;
    m_speakerNames = resolvedNames(meeting);
    if (linesChanged)
        m_turns->setTurns(Formatter::turns(meeting.lines), meeting);
    m_turns->setNames(m_speakerNames);
    const auto &summary = meeting.summary;
    m_bullets->setTexts(summary ? summary->bullets : QStringList());
    m_openQuestions->setTexts(summary ? summary->openLoops.value_or(QStringList()) : QStringList());
    m_people->setPeople(summary ? summary->people.value_or(QList<recorder::OrvoSummary::Person>())
                                : QList<recorder::OrvoSummary::Person>());
    const auto topics = summary ? summary->topics.value_or(QList<recorder::OrvoSummary::Topic>())
                                : QList<recorder::OrvoSummary::Topic>();
    m_topics->setTopics(topics);
    m_markers->setTopics(topics);
    m_sections->setTopics(topics);
    // Reads the action items from m_meeting, so it has to come after the assignment above.
    refreshCommitments();
    emit meetingChanged();
}

void OrvoMeetingDetail::refreshCommitments()
{
    const QList<recorder::OrvoSummary::ActionItem> items = m_meeting && m_meeting->summary
        ? m_meeting->summary->actionItems
        : QList<recorder::OrvoSummary::ActionItem>();
    // Taken before the rows are replaced, so that a decision that flips the answer is announced
    // and one that does not stays quiet.
    const bool wasTriageable = triageable();
    m_commitments->setRows(CommitmentListModel::rowsFor(items, decisionStore(), m_meetingId));
    if (wasTriageable != triageable())
        emit meetingChanged();
}

void OrvoMeetingDetail::storeChanged()
{
    if (m_meetingId.isNull())
        return;
    const auto stored = history().meeting(m_meetingId);
    if (!stored) // deleted: the calls list goes back to its list
        return;
    // The signal does not say which meeting changed, so an equal copy is ignored instead of
    // refilling every model.
    if (!m_meeting || *stored != *m_meeting)
        apply(*stored);
}

void OrvoMeetingDetail::meetingRemoved(const QUuid &id)
{
    // Only the sound is stopped; the rows stay until another id is set.
    if (id == m_meetingId)
        m_player->stop();
}

QString OrvoMeetingDetail::title() const
{
    return m_meeting ? m_meeting->displayTitle() : QString();
}

QString OrvoMeetingDetail::meta() const
{
    return m_meeting ? metaLine(*m_meeting) : QString();
}

bool OrvoMeetingDetail::hasLines() const
{
    return m_meeting && !m_meeting->lines.isEmpty();
}

bool OrvoMeetingDetail::hasSummary() const
{
    return m_meeting && m_meeting->summary;
}

bool OrvoMeetingDetail::summaryIsEmpty() const
{
    // Only bullets and action items count: a summary holding just a headline or topics is still
    // empty here. Without a summary the answer is false, so check hasSummary() to tell the two
    // apart.
    return hasSummary() && m_meeting->summary->bullets.isEmpty() && m_meeting->summary->actionItems.isEmpty();
}

QString OrvoMeetingDetail::headline() const
{
    // A placeholder headline is reported as no headline at all.
    if (!hasSummary() || isPlaceholderHeadline(m_meeting->summary->headline))
        return {};
    return m_meeting->summary->headline;
}

bool OrvoMeetingDetail::hasActionItems() const
{
    return hasSummary() && !m_meeting->summary->actionItems.isEmpty();
}

bool OrvoMeetingDetail::hasCompany() const
{
    return m_meeting && m_meeting->company;
}

int OrvoMeetingDetail::topicCount() const
{
    return int(m_topics->topics().size());
}

QString OrvoMeetingDetail::exportFileName() const
{
    return m_meeting ? meetinglibrary::exportFileName(*m_meeting) : QString();
}

QUrl OrvoMeetingDetail::exportFolder() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The Documents location can be named without existing on disk, in which case the home folder
    // is offered.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

QVariantList OrvoMeetingDetail::peaks() const
{
    QVariantList list;
    list.reserve(m_peaks.size());
    for (float value : m_peaks)
        list.append(double(value));
    return list;
}

QString OrvoMeetingDetail::status() const
{
    // A running regeneration outranks the timed text, so a copy label set meanwhile stays hidden.
    return m_resummarizing ? QStringLiteral("Regenerating\u2026") : m_statusText;
}

void OrvoMeetingDetail::appeared()
{
    // Set even when there is no id yet: setMeetingId() looks at this flag to decide whether to
    // call appeared() again for the new meeting.
    m_onScreen = true;
    if (m_meetingId.isNull())
        return;
    // Catches up with the store first, so that the name resolution and the audio lookup below work
    // on the current meeting.
    if (const auto stored = history().meeting(m_meetingId); stored && (!m_meeting || *stored != *m_meeting))
        apply(*stored);
    // The history may return a copy with resolved names; it is applied only if it differs from
    // what is shown.
    if (const auto named = history().applyResolvedSpeakerNames(m_meetingId); named && named != m_meeting)
        apply(*named);
    if (!m_meeting)
        return;
    m_audioPath = history().audioPath(*m_meeting);
    emit recordingChanged();
    if (!m_audioPath)
        return;
    // A file that is already loaded is not opened again, so coming back to the page keeps its
    // playhead.
    m_player->load(*m_audioPath);
    // Waiting is signalled only when the process has no cached peaks for this file. The flag is
    // set before the request because the answer clears it.
    m_peaksDecoding = !OrvoAudioPlayer::cachedPeaks(*m_audioPath);
    emit peaksChanged();
    const int generation = m_generation;
    // Two guards cover two cases: passing this as context drops the answer if the detail is
    // destroyed, and the generation drops it if the detail has moved to another meeting.
    OrvoAudioPlayer::peaks(*m_audioPath, kPeakBuckets, this, [this, generation](const QList<float> &peaks) {
        if (generation != m_generation)
            return;
        m_peaks = peaks;
        m_peaksDecoding = false;
        emit peaksChanged();
    });
}

void OrvoMeetingDetail::disappeared()
{
    m_onScreen = false;
    // What is loaded stays loaded, along with the playhead.
    m_player->stop();
}

void OrvoMeetingDetail::showStatus(const QString &text, std::chrono::milliseconds time)
{
    m_statusText = text;
    emit statusChanged();
    // A newer text gets its whole time: an earlier one's clock is dropped.
    m_statusTimer->stop();
    m_statusTimer->start(time);
}

void OrvoMeetingDetail::copyAndConfirm(const QString &text, const QString &label)
{
    // Empty text leaves the clipboard as it was and shows no confirmation.
    if (text.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    emit copied(text);
    showStatus(label, kCopyLabelTime);
}

void OrvoMeetingDetail::copyTranscript()
{
    if (!hasLines())
        return;
    // The dictionary's entries are passed along just as the turn rows receive them, so the copied
    // text follows the same corrections as the page.
    copyAndConfirm(Formatter::appendFooter(Formatter::transcriptText(*m_meeting, dictionary().entries()), footer()),
                   QStringLiteral("Transcript copied"));
}

void OrvoMeetingDetail::copySummary()
{
    if (!hasSummary())
        return;
    copyAndConfirm(Formatter::summaryExport(*m_meeting, footer()), QStringLiteral("Summary copied"));
}

void OrvoMeetingDetail::copyActionItems()
{
    if (!hasActionItems())
        return;
    copyAndConfirm(Formatter::appendFooter(Formatter::actionItemsText(*m_meeting), footer()),
                   QStringLiteral("Action items copied"));
}

bool OrvoMeetingDetail::exportTo(const QUrl &file)
{
    if (!m_meeting)
        return false;
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    // Returns false itself, so each failure below can report and leave in one statement. The
    // reason goes to the user only; the log line carries neither path nor reason.
    const auto failed = [this](const QString &reason) {
        showStatus(QStringLiteral("Couldn't save the file: ") + reason, kOutcomeTime);
        qCWarning(lcDetail) << "the meeting could not be saved as text";
        return false;
    };
    if (path.isEmpty())
        return failed(QStringLiteral("that is not a file on this computer"));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure part way
    // leaves an existing file of that name untouched.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return failed(out.errorString());
    const QByteArray bytes = Formatter::fullExport(*m_meeting, dictionary().entries(), footer()).toUtf8();
    // A short write skips the commit, and the unfinished file is discarded when out goes out of
    // scope.
    if (out.write(bytes) != bytes.size() || !out.commit())
        return failed(out.errorString());
    return true;
}

void OrvoMeetingDetail::regenerate()
{
    // One regeneration at a time for this object, even if the page has since moved to another
    // meeting.
    if (m_resummarizing || !m_meeting)
        return;
    intelligence::OrvoResummarizer *resummarizer = m_services.resummarizer;
    if (!resummarizer) {
        showStatus(QStringLiteral("Summaries cannot be regenerated here"), kOutcomeTime);
        return;
    }
    m_resummarizing = true;
    emit statusChanged();
    // The answer may arrive after the detail is gone, and this callback has no context object to
    // cancel it.
    QPointer<OrvoMeetingDetail> guard(this);
    const int generation = m_generation;
    resummarizer->regenerate(*m_meeting, intelligence::ResummarizeScope::All, false,
                             [guard, generation](const intelligence::ResummarizeOutcome &outcome) {
                                 if (!guard)
                                     return;
                                 // Cleared before the generation check because the flag belongs to
                                 // the object, not to the meeting. If a switch of meetings skipped
                                 // this, no further regeneration could start.
                                 guard->m_resummarizing = false;
                                 if (generation != guard->m_generation) {
                                     // No outcome is shown for the earlier meeting, but status()
                                     // has just stopped reading as regenerating and bindings must
                                     // hear of it.
                                     emit guard->statusChanged();
                                     return;
                                 }
                                 using Kind = intelligence::ResummarizeOutcome::Kind;
                                 // Any kind other than the three named is shown as a failed write.
                                 const RegenerationResult result = outcome.kind == Kind::Rewritten
                                     ? RegenerationResult::Rewritten
                                     : outcome.kind == Kind::Refused ? RegenerationResult::Refused
                                     : outcome.kind == Kind::Skipped ? RegenerationResult::Skipped
                                                                     : RegenerationResult::WriteFailed;
                                 // The outcome supplies only the message; a summary changed in the
                                 // history reaches the rows through storeChanged().
                                 guard->showStatus(regenerationText(result, outcome.reason), kOutcomeTime);
                             });
}

bool OrvoMeetingDetail::setAccount(const QString &text)
{
    const QString answer = text.trimmed();
    // A blank answer is turned down without a message; only a failed assignment shows one.
    if (answer.isEmpty() || m_meetingId.isNull())
        return false;
    recorder::OrvoThreadStore &threads = m_services.threads ? *m_services.threads : recorder::OrvoThreadStore::shared();
    if (!recorder::assignMeetingAccount(answer, m_meetingId, history(), threads)) {
        showStatus(QStringLiteral("Couldn't set the account"), kOutcomeTime);
        return false;
    }
    return true;
}

void OrvoMeetingDetail::renameSpeaker(const QString &speakerId, const QString &name)
{
    if (m_meetingId.isNull() || speakerId.isEmpty())
        return;
    const QString trimmed = name.trimmed();
    // Unlike an account, a name that is blank after trimming is still passed on to the history.
    // The result is the meeting as saved, or nothing when saving failed.
    const auto saved = history().setSpeakerName(m_meetingId, speakerId, trimmed);
    if (!saved) {
        showStatus(kNotSaved, kOutcomeTime);
        return;
    }
    apply(*saved);
    // Posted only after the save succeeded, so a name that was not kept is not sent on.
    intelligence::postPersonDecision(m_meetingId, speakerId, trimmed);
}

QString OrvoMeetingDetail::speakerName(const QString &speakerId) const
{
    // An id without a resolved name gives an empty string.
    return m_speakerNames.value(speakerId);
}

QStringList OrvoMeetingDetail::correctableWords(const QString &text) const
{
    return recorder::OrvoVocabulary::distinctWords(text);
}

bool OrvoMeetingDetail::addCorrection(const QString &heard, const QString &correct)
{
    const QString written = correct.trimmed();
    // Only the replacement is trimmed; the heard word is matched and stored as it was given.
    if (heard.isEmpty() || written.isEmpty())
        return false;
    // The turns show it at once; the file is written off this thread, and
    // a write that fails takes the correction back.
    QPointer<OrvoMeetingDetail> guard(this);
    return dictionary().addInBackground(heard, written, true, [guard](bool saved) {
        if (!saved && guard)
            guard->showStatus(kNotSaved, kOutcomeTime);
    });
}

void OrvoMeetingDetail::decide(int row, const QString &verdictText)
{
    const auto verdict = verdictFromText(verdictText);
    // Text that names no verdict, a row out of range and a row without a group are all ignored
    // silently.
    if (!verdict || row < 0 || row >= m_commitments->rowCount() || m_commitments->row(row).group.isEmpty())
        return;
    // Copied out before recording, since the store's decisionsChanged signal replaces the rows and
    // this one may no longer be at the same place when the decision is posted.
    const QString task = m_commitments->row(row).item.task;
    if (!decisionStore().record(m_meetingId, task, *verdict)) {
        // The row shows what the file holds.
        refreshCommitments();
        showStatus(kNotSaved, kOutcomeTime);
        return;
    }
    intelligence::postCommitmentDecision(m_meetingId, task, *verdict);
}

void OrvoMeetingDetail::playFrom(double seconds)
{
    // A request made while the file is still opening is dropped, not kept for later.
    if (m_player->isLoaded())
        m_player->playFrom(seconds);
}

} // namespace ph::meetinglibrary

#include "moc_OrvoMeetingDetail.cpp"
