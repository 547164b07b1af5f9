// What a recording's processing keeps on disk for the next start: the
// recording itself while it is transcribed (held), the meeting a failed save
// could not store (recovery), and taking both up again at launch.
#include "recorderui/OrvoPostRecording.h"

#include "core/Clock.h"
#include "recorder/AudioLengthText.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoRecording.h"
#include "recorder/OrvoStores.h"
#include "recorder/StoreFiles.h"
#include "records/Wire.h"
#include "speech/OrvoAudioRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <cstring>

namespace ph::recorderui {

using recorder::OrvoMeeting;
using recorder::TranscriptLine;

namespace {

// A value of another type reads the same as an absent one, so a number where a path or a date
// belongs gives none here and never throws.
std::optional<QString> optionalText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

// The writing side of optionalText: none becomes a JSON null, which optionalText reads back as
// none.
Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

// Tells a held recording's file from a recovery file, which is the id and ".json" alone. Code that
// cuts it off a name measures it with strlen, since sizeof would count the closing zero as well.
constexpr char kHeldSuffix[] = ".recording.json";
// Bounds on what is read back from a kept file: a week of audio, 64 MB of
// text.
constexpr qint64 kLongestRecordingMs = qint64(7) * 24 * 3600 * 1000;
// 67,108,864 bytes. recoverUnsaved passes it to readJsonFile, and a record reported as too large
// is set aside without its audio being heard again.
constexpr qint64 kLargestRecord = qint64(64) * 1024 * 1024;
// The windows the audio after a recording's last window is cut into.
constexpr qint64 kTailWindowMs = 5'000;

// Used for windows given up and for windows still in flight alike. A place that is not known is
// written as null, and restartKept takes a null place as the sign that the whole audio has to be
// transcribed again.
Json untranscribedJson(const recorder::OrvoRecording::UntranscribedWindow &window)
{
    return Json {{"speaker", recorder::TranscriptLine::speakerText(window.side).toStdString()},
                 {"startMs", window.startMs ? Json(*window.startMs) : Json(nullptr)},
                 {"endMs", window.endMs ? Json(*window.endMs) : Json(nullptr)}};
}

// Reads what untranscribedJson wrote. It has no failure result of its own: a window it cannot
// place comes back with both ends empty, and the caller has to check for that.
recorder::OrvoRecording::UntranscribedWindow untranscribedFrom(const Json &value)
{
    recorder::OrvoRecording::UntranscribedWindow window;
    // A speaker that is absent or not recognised falls back to Me, so a bad speaker alone does not
    // lose the window.
    window.side
        = recorder::TranscriptLine::speakerFromText(optionalText(value.value("speaker", Json())).value_or(QString()))
              .value_or(recorder::TranscriptLine::Speaker::Me);
    window.startMs = json::optionalMember<qint64>(value, "startMs");
    window.endMs = json::optionalMember<qint64>(value, "endMs");
    // A place no recording has: the window is one whose place is not known.
    const auto sane = [](const std::optional<qint64> &ms) {
        // Both bounds are included, so 0 and 604,800,000 (seven days in ms) pass. A missing end
        // fails like one out of range.
        return ms && *ms >= 0 && *ms <= kLongestRecordingMs;
    };
    // One bad end clears both. A window from 5,000 to -1 comes back with no place at all, so no
    // half-known window gets through.
    if (!sane(window.startMs) || !sane(window.endMs)) {
        window.startMs.reset();
        window.endMs.reset();
    }
    return window;
}

// A line of a recording's record. The record's own writer put times in the
// meeting form; a line whose time is another ISO 8601 form (whole seconds, an
// offset) is read as well. None: the line cannot be read.
std::optional<TranscriptLine> journalLine(const Json &value)
{
    // The line is tried as it stands first; the date is only rewritten when that fails, so a line
    // in the usual form is never altered.
    try {
        return TranscriptLine::fromJson(value);
    } catch (const std::exception &) { }
    if (!value.is_object())
        return std::nullopt;
    // The date is the one thing repaired here. If it is absent or cannot be parsed, the failure
    // lies elsewhere and a second try would have nothing new to offer.
    const std::optional<QString> at = optionalText(value.value("at", Json()));
    const std::optional<QDateTime> time = at ? json::parseIsoDate(*at) : std::nullopt;
    if (!time)
        return std::nullopt;
    // A copy, because the record is const. Only "at" is replaced, so a line that is also broken in
    // another member fails the second try too and comes back as none.
    Json fixed = value;
    fixed["at"] = recorder::meetingDateText(*time).toStdString();
    try {
        return TranscriptLine::fromJson(fixed);
    } catch (const std::exception &) { }
    return std::nullopt;
}

// The audio file names the coordinator gives a recording's files.
const QRegularExpression &workingAudioName(bool analysis)
{
    // Anchored at both ends: the prefix, exactly 36 hex digits or dashes (the length of a UUID
    // without braces) and the extension. Static, so the patterns are built once and the returned
    // reference stays valid.
    static const QRegularExpression kept(QStringLiteral("^orvo-capture-[0-9A-Fa-f-]{36}\\.m4a$"));
    static const QRegularExpression wav(QStringLiteral("^orvo-analysis-[0-9A-Fa-f-]{36}\\.wav$"));
    return analysis ? wav : kept;
}

// Where a recording's audio ends, in ms: the 16-bit, 16 kHz analysis file's
// length, read from its size (the header of one still capturing was never
// completed).
std::optional<qint64> capturedAudioMs(const std::optional<QString> &analysisAudio)
{
    return analysisAudio ? speech::OrvoAudioRecorder::wavLengthMs(*analysisAudio) : std::nullopt;
}

} // namespace

// Held recordings -------------------------------------------------------------

QString OrvoPostRecording::heldRecordingPath(const QUuid &recordingId) const
{
    // The one place the name of a held record is made. writeHeld, release and restartKept all go
    // through it, so a change here has to keep files already on disk readable.
    return QDir(m_recoveryDir).filePath(recorder::uuidText(recordingId) + QLatin1String(kHeldSuffix));
}

// Keeps the recording alive in m_held and its record on disk in step with it until release(). An
// id already held is left alone; a second call would otherwise connect each signal twice and write
// the file twice per change.
void OrvoPostRecording::hold(const std::shared_ptr<recorder::OrvoRecording> &recording)
{
    if (!recording || m_held.count(recording->id()))
        return;
    m_held.emplace(recording->id(), recording);
    // The handlers capture a plain pointer: m_held owns the recording, and release() disconnects
    // before it gives that ownership up. A shared pointer captured here would keep the recording
    // alive through its own connections.
    recorder::OrvoRecording *raw = recording.get();
    const auto rewrite = [this, raw] {
        writeHeld(*raw);
    };
    connect(raw, &recorder::OrvoRecording::linesChanged, this, rewrite);
    connect(raw, &recorder::OrvoRecording::windowGivenUpChanged, this, rewrite);
    connect(raw, &recorder::OrvoRecording::windowsInFlightChanged, this, rewrite);
    connect(raw, &recorder::OrvoRecording::audioFilesOpened, this, rewrite);
    connect(raw, &recorder::OrvoRecording::finished, this, rewrite);
    connect(raw, &recorder::OrvoRecording::drained, this, rewrite);
    // Written once at once, so there is a record even if the process ends before the first signal.
    writeHeld(*raw);
}

void OrvoPostRecording::forget(const std::shared_ptr<recorder::OrvoRecording> &recording)
{
    if (recording)
        release(recording->id());
}

// Writes the whole record anew from the recording's present state and the maps kept beside it
// (m_waiting, m_stoppedBeforeQuit). Those maps have to be up to date before the call, or the file
// carries the old state. restartKept is the reader; a member renamed here has to be renamed there.
void OrvoPostRecording::writeHeld(const recorder::OrvoRecording &recording)
{
    Json lines = Json::array();
    for (const TranscriptLine &line : recording.lines())
        lines.push_back(line.toJson());
    Json untranscribed = Json::array();
    for (const auto &window : recording.untranscribedWindows())
        untranscribed.push_back(untranscribedJson(window));
    // Kept apart from the untranscribed windows so that their number can be compared with
    // "pendingWindows" on reading. With a count of 3 and only 2 listed, restartKept knows a window
    // is unaccounted for and has the whole audio transcribed again.
    Json pending = Json::array();
    for (const auto &window : recording.inFlightWindows())
        pending.push_back(untranscribedJson(window));
    Json competitors = Json::array();
    for (const QString &name : recording.competitors())
        competitors.push_back(name.toStdString());
    // An unset time is written as null and reads back as none, which is how a recording with no
    // end yet is recognised.
    const auto time = [](const std::optional<QDateTime> &at) {
        return at ? Json(json::formatIsoDate(*at).toStdString()) : Json(nullptr);
    };
    const Json record {{"recording",
                        {{"id", recorder::uuidText(recording.id()).toStdString()},
                         {"sessionApp", recording.sessionApp().toStdString()},
                         {"capturing", recording.isCapturing()},
                         {"startedAt", time(recording.startedAt())},
                         {"endedAt", time(recording.endedAt())},
                         {"writtenAt", time(m_clock.now())},
                         {"durationSeconds", recording.durationSeconds()},
                         {"competitors", competitors},
                         {"lines", lines},
                         {"untranscribed", untranscribed},
                         {"pending", pending},
                         {"pendingWindows", recording.pendingTranscriptions()},
                         {"keptAudio", textOrNull(recording.keptAudioPath())},
                         {"analysisAudio", textOrNull(recording.analysisAudioPath())},
                         {"waiting", textOrNull(waitingFor(recording.id()))},
                         {"audioCut",
                          recording.audioCut() ? Json {{"keptMs", recording.audioCut()->keptMs},
                                                       {"recordedMs", recording.audioCut()->recordedMs}}
                                               : Json(nullptr)},
                         {"noTranscriptFromMs",
                          recording.noTranscriptFromMs() ? Json(*recording.noTranscriptFromMs()) : Json(nullptr)},
                         {"stoppedBeforeQuit", m_stoppedBeforeQuit.count(recording.id()) > 0}}}};
    // A failed write is only logged. The recording goes on in memory, and the next signal
    // connected in hold() writes the full record again.
    if (const recorder::StoreWrite written
        = recorder::writeOwnStoreFile(heldRecordingPath(recording.id()), json::dumpPretty(record));
        !written)
        qCWarning(lcPostRecording).noquote() << "A recording could not be kept on disk:" << written.error;
}

// The message runEnded stored for a recording that is kept to wait, or none when it is not
// waiting.
std::optional<QString> OrvoPostRecording::waitingFor(const QUuid &recordingId) const
{
    const auto it = m_waiting.find(recordingId);
    return it == m_waiting.end() ? std::nullopt : std::optional(it->second);
}

// Ends the holding of a recording: its connections, its entries in the maps beside m_held, and its
// file. An id that is not held is ignored, so a second call does nothing.
void OrvoPostRecording::release(const QUuid &recordingId)
{
    const auto it = m_held.find(recordingId);
    if (it == m_held.end())
        return;
    // Before the erase, because the handlers hold a plain pointer to the recording. A signal
    // arriving later would otherwise use it after it is gone, or write the file again after its
    // removal.
    disconnect(it->second.get(), nullptr, this, nullptr);
    m_held.erase(it);
    m_journalOnly.erase(recordingId);
    m_stoppedBeforeQuit.erase(recordingId);
    m_laterTries.erase(recordingId);
    const bool listed = m_waiting.erase(recordingId) > 0;
    QFile::remove(heldRecordingPath(recordingId));
    // Last, so a listener that calls keptRecordings() from the signal no longer finds the
    // recording. Sent only if it was listed as waiting, since otherwise the list has not changed.
    if (listed)
        emit keptRecordingsChanged();
}

// Decides whether a recording stays held after a run. Waiting for the model or not fully
// transcribed keeps it; a failed save keeps it only if its id is in m_journalOnly. Any other
// outcome releases it and deletes its record.
void OrvoPostRecording::runEnded(const QUuid &recordingId, const PostRecordingOutcome &outcome)
{
    using Kind = PostRecordingOutcome::Kind;
    if (outcome.kind == Kind::WaitingForModel || outcome.kind == Kind::NotAllTranscribed
        || (outcome.kind == Kind::SaveFailed && m_journalOnly.count(recordingId))) {
        // Kept whole on disk until it can be finished.
        m_waiting[recordingId] = outcome.message;
        // After m_waiting is set, because writeHeld reads the message from there into "waiting".
        // In the other order the file would not say that the recording waits.
        if (const auto it = m_held.find(recordingId); it != m_held.end())
            writeHeld(*it->second);
        emit keptRecordingsChanged();
        return;
    }
    release(recordingId);
}

// Tries everything kept again: first the records on disk, then the held recordings that are
// waiting. Does nothing once close() has begun.
void OrvoPostRecording::retry()
{
    if (m_closing)
        return;
    recoverUnsaved();
    // Collected first and run afterwards. A run that ends can add to or erase from m_waiting,
    // which would upset the loop over it; the shared pointers also keep each recording alive if
    // its run releases it.
    std::vector<std::shared_ptr<recorder::OrvoRecording>> again;
    for (const auto &[id, state] : m_waiting) {
        if (const auto it = m_held.find(id); it != m_held.end())
            again.push_back(it->second);
    }
    for (const auto &recording : again)
        runAgain(recording, true);
}

// With `said` false, an outcome of NotAllTranscribed is not announced, while all others still are.
// retry() passes true, so there every outcome is announced.
void OrvoPostRecording::runAgain(const std::shared_ptr<recorder::OrvoRecording> &recording, bool said)
{
    // The run may end after this object is gone; the guarded pointer then reads as null and the
    // outcome is dropped.
    QPointer<OrvoPostRecording> self(this);
    process(recording, recording->durationSeconds(), [self, said](const PostRecordingOutcome &outcome) {
        if (self && (said || outcome.kind != PostRecordingOutcome::Kind::NotAllTranscribed))
            emit self->interruptedRecordingFinished(outcome);
    });
}

// Looks at the history's latest write, so it has to be asked right after the save that failed,
// before another write replaces that result.
QString OrvoPostRecording::saveFailureMessage() const
{
    return QString::fromLatin1(m_history.lastWrite().diskFull ? kDiskFullMessage : kSaveFailedMessage);
}

void OrvoPostRecording::noteUnsaved(const OrvoMeeting &meeting, const QString &state)
{
    // Keyed by the meeting's id, so a meeting that fails to save several times stays one entry
    // carrying its latest state.
    m_unsaved[meeting.id] = {meeting.id, meeting.startedAt, meeting.durationSeconds, state};
    emit keptRecordingsChanged();
}

// Lists unsaved meetings first, then waiting recordings. The two maps are filled separately, and
// the list is built anew on each call.
QList<KeptRecording> OrvoPostRecording::keptRecordings() const
{
    QList<KeptRecording> kept;
    for (const auto &[id, meeting] : m_unsaved)
        kept.append(meeting);
    for (const auto &[id, state] : m_waiting) {
        const auto it = m_held.find(id);
        // The start and length come from the held recording, so a waiting id with none behind it
        // cannot be listed.
        if (it == m_held.end())
            continue;
        kept.append({id, it->second->startedAt(), it->second->durationSeconds(), state});
    }
    return kept;
}

// Marks the recordings that had already stopped when the quit came, so the next start does not
// call them interrupted. The mark only reaches the disk with the next writeHeld, so this belongs
// before close(), which rewrites every held record.
void OrvoPostRecording::quitting()
{
    for (const auto &[id, recording] : m_held) {
        if (recording->isFinished())
            m_stoppedBeforeQuit.insert(id);
    }
}

void OrvoPostRecording::close()
{
    if (m_closing)
        return;
    // Set before the writing: from here on retry() and the delayed start in resume() do nothing.
    // The recordings are not released, so their files stay for the next start to take up.
    m_closing = true;
    for (const auto &[id, recording] : m_held)
        writeHeld(*recording);
    qCInfo(lcPostRecording, "Closing with %d recordings kept for the next start", int(m_held.size()));
}

// Turns a path named in a record into a canonical path that the record may use. None means the
// record names no file or the file is gone. A file it may not name throws, and recoverUnsaved then
// refuses the whole record. Each path returned is also added to `claimed`.
std::optional<QString> OrvoPostRecording::recordAudio(const Json &holder, const char *key,
                                                      const std::optional<QUuid> &meetingId, Claimed &claimed) const
{
    const std::optional<QString> path = optionalText(holder.value(key, Json()));
    if (!path)
        return std::nullopt;
    const bool analysis = std::string_view(key) == "analysisAudio";
    const QString name = QFileInfo(*path).fileName();
    // A recording's own file in the working-audio folder, or the meeting's
    // own audio beside it; any other name (another meeting's files, a file
    // of the user's) is not the record's to name.
    QString folder;
    // The name decides the folder, and the key decides which name fits: a .wav name under
    // "keptAudio" does not match. A held recording passes no meeting id, so only the working-audio
    // folder is open to it.
    if (workingAudioName(analysis).match(name).hasMatch())
        folder = m_workingAudioDir;
    else if (meetingId
             && name
                 == QFileInfo(analysis ? m_history.analysisAudioFilePath(*meetingId)
                                       : m_history.audioFilePath(*meetingId))
                        .fileName())
        folder = m_history.directory();
    // With no folder found the file is refused outright. Otherwise plainFileIn judges the path as
    // written, so a fitting file name in some other folder is not enough.
    const recorder::PlainFile plain
        = folder.isEmpty() ? recorder::PlainFile::Refused : recorder::plainFileIn(*path, folder);
    if (plain == recorder::PlainFile::Refused) {
        if (!recorder::isInsideFolder(*path, m_workingAudioDir)
            && !recorder::isInsideFolder(*path, m_history.directory()))
            qCWarning(lcPostRecording).noquote() << "Refused a path outside the application's folders:" << *path;
        throw std::runtime_error(folder.isEmpty() ? "names a file that is not its own"
                                                  : "names a link, or a file that is not a plain one of its own");
    }
    // A file that is gone does not spoil the record; it is taken up with whatever audio remains.
    if (plain == recorder::PlainFile::Missing)
        return std::nullopt;
    const QString real = QFileInfo(*path).canonicalFilePath();
    // The canonical path is compared, so two spellings of one file count as the same. The first
    // record to name it has it for the whole pass; a later one is refused, as two recordings would
    // otherwise work on one file.
    if (!claimed.insert(real).second)
        throw std::runtime_error("names a file another record names");
    return real;
}

// The starting set for a recovery pass, in the same canonical form recordAudio inserts. With it, a
// record on disk cannot take a file that a recording now held is using.
OrvoPostRecording::Claimed OrvoPostRecording::heldAudioFiles() const
{
    Claimed claimed;
    for (const auto &[id, recording] : m_held) {
        for (const auto &path : {recording->keptAudioPath(), recording->analysisAudioPath()}) {
            if (path)
                claimed.insert(QFileInfo(*path).canonicalFilePath());
        }
    }
    return claimed;
}

// Moves a record out of the way, logs it and announces it as SetAside. `file` is the record's
// path, and `thenHear` may start the recording again from its audio and tells whether it did.
void OrvoPostRecording::refuse(const QString &file, const QString &why, const std::function<bool()> &thenHear)
{
    const QString aside = recorder::setAsideUnreadable(file);
    qCWarning(lcPostRecording).noquote() << "Refused" << QFileInfo(file).fileName() << "among the unsaved meetings ("
                                         << why << "); set aside as"
                                         << (aside.isEmpty() ? QStringLiteral("(it stays)")
                                                             : QFileInfo(aside).fileName());
    noteSave(QStringLiteral("refused: %1 (%2)").arg(QFileInfo(file).fileName(), why));
    PostRecordingOutcome outcome;
    outcome.kind = PostRecordingOutcome::Kind::SetAside;
    // An empty result means the record could not be moved. The outcome then names the file where
    // it still lies, nothing is heard again, and a later pass meets the same file once more.
    outcome.keptAt = aside.isEmpty() ? file : aside;
    // Only once the record is out of the way: the recording's new record
    // takes its name.
    outcome.heardAgain = !aside.isEmpty() && thenHear && thenHear();
    emit interruptedRecordingFinished(outcome);
}

// Rebuilds a held recording from its record and queues it to be finished. True means taken up,
// false that it is already held. A record that cannot be used throws, and recoverUnsaved turns
// that into a refusal, with the audio as a second way back.
bool OrvoPostRecording::restartKept(const Json &value, const QString &fileName, Claimed &claimed)
{
    const Json &kept = value.at("recording");
    if (!kept.is_object())
        throw std::runtime_error("not a recording");
    const auto id = QUuid::fromString(optionalText(kept.value("id", Json())).value_or(QString()));
    if (id.isNull())
        throw std::runtime_error("no id");
    const QString name = QFileInfo(fileName).fileName();
    // Compared as ids rather than text, so a name in lower case passes here and is renamed below.
    // The suffix is 15 characters long; what stands before it has to parse to the id inside the
    // record.
    if (QUuid::fromString(name.left(name.size() - qsizetype(std::strlen(kHeldSuffix)))) != id
        || !name.endsWith(QLatin1String(kHeldSuffix)))
        throw std::runtime_error("its name is not its recording's");
    // Before any audio is claimed or the file renamed: the record belongs to a recording of this
    // process, which rewrites it itself.
    if (m_held.count(id))
        return false;
    // Taken up under the name its rewrites use (ids are written upper-case).
    if (fileName != heldRecordingPath(id)
        && (QFileInfo::exists(heldRecordingPath(id))
            || std::rename(QFile::encodeName(fileName).constData(),
                           QFile::encodeName(heldRecordingPath(id)).constData())
                != 0))
        throw std::runtime_error("its name is not its recording's");
    const std::optional<QString> keptAudio = recordAudio(kept, "keptAudio", std::nullopt, claimed);
    const std::optional<QString> analysisAudio = recordAudio(kept, "analysisAudio", std::nullopt, claimed);
    // Whatever of the record cannot be read is heard again from the audio:
    // the recording is then transcribed anew, whole.
    bool unreadable = false;
    QList<TranscriptLine> lines;
    // Declared outside the lambda because `list` returns a reference, and an empty list made
    // inside it would be gone before the loop ran over it.
    const Json noList = Json::array();
    const auto list = [&](const char *key) -> const Json & {
        const auto found = kept.find(key);
        if (found == kept.end() || found->is_null())
            return noList;
        // Absent or null counts as an empty list, but any other type marks the record unreadable:
        // something was written there and cannot be told.
        if (!found->is_array()) {
            unreadable = true;
            return noList;
        }
        return *found;
    };
    // A single unreadable line is enough to have the whole recording transcribed again. Going on
    // with the rest would leave a gap that nothing marks.
    for (const Json &line : list("lines")) {
        if (const std::optional<TranscriptLine> read = journalLine(line))
            lines.append(*read);
        else
            unreadable = true;
    }
    QList<recorder::OrvoRecording::UntranscribedWindow> untranscribed;
    for (const Json &window : list("untranscribed")) {
        if (window.is_object())
            untranscribed.append(untranscribedFrom(window));
        else
            unreadable = true;
    }
    // Windows that had not landed when the process ended were never
    // transcribed: their place in the audio is what remains of them.
    const Json &pending = list("pending");
    // They join the list of untranscribed windows, so from here on both kinds are handled alike.
    for (const Json &window : pending) {
        if (window.is_object())
            untranscribed.append(untranscribedFrom(window));
        else
            unreadable = true;
    }
    // A count of windows that does not match those listed (windows whose
    // place was not known), or a window whose place no recording has: the
    // record cannot say what is missing, and the whole audio is heard again.
    if (const auto count = kept.find("pendingWindows"); count != kept.end() && !count->is_null()
        && json::optionalMember<qint64>(kept, "pendingWindows") != qint64(pending.size()))
        unreadable = true;
    // untranscribedFrom clears both ends of a window it cannot place, so this one test catches a
    // null, a negative place and one beyond a week.
    for (const auto &window : untranscribed)
        unreadable = unreadable || !window.startMs || !window.endMs;
    const auto time = [&](const char *key) {
        return json::parseIsoDate(optionalText(kept.value(key, Json())).value_or(QString()));
    };
    const std::optional<QDateTime> startedAt = time("startedAt");
    std::optional<QDateTime> endedAt = time("endedAt");
    // The recorded length is a starting value; wherever the analysis file can be measured below,
    // the measured length replaces it.
    qint64 duration = json::optionalMember<qint64>(kept, "durationSeconds").value_or(0);
    const std::optional<qint64> audioMs = capturedAudioMs(analysisAudio);
    if (unreadable) {
        // Neither text nor sound is complete, so the record is refused and set aside rather than
        // finished with parts left out.
        if (!keptAudio && !analysisAudio)
            throw std::runtime_error("parts of it cannot be read and it has no audio to hear them again from");
        qCWarning(lcPostRecording).noquote() << "Parts of the record of recording" << recorder::uuidText(id)
                                             << "cannot be read: it is transcribed again from its audio";
        noteSave(QStringLiteral("record of recording %1 partly unreadable: transcribed again from its audio")
                     .arg(recorder::uuidText(id)));
        // The readable lines go too. The single window that replaces the list covers the audio
        // from the start, and lines kept here would appear a second time.
        lines.clear();
        untranscribed = {wholeAudio(audioMs)};
        if (audioMs && *audioMs <= kLongestRecordingMs)
            duration = *audioMs / 1000;
    } else if (kept.value("capturing", false) || !endedAt) {
        // Ended while it was still recording: it lasts as long as its audio,
        // and the audio after the last window sent to the recognizer is
        // transcribed in windows of its own.
        qint64 covered = 0;
        // Finds how far the record accounts for the audio: the latest end among the lines and the
        // untranscribed windows, those in flight included. Only what lies after it needs new
        // windows.
        for (const TranscriptLine &line : lines)
            covered = std::max(covered, line.endMs.value_or(0));
        for (const auto &window : untranscribed)
            covered = std::max(covered, window.endMs.value_or(0));
        if (audioMs && *audioMs <= kLongestRecordingMs) {
            // With 15,000 ms covered and 26,400 ms of audio, this adds 15,000 to 20,000, 20,000 to
            // 25,000 and 25,000 to 26,400. Had the audio ended at 25,600, the last 600 ms would be
            // left out, since a rest under one second gets no window.
            for (qint64 from = covered; *audioMs - from >= 1'000; from += kTailWindowMs)
                untranscribed.append({TranscriptLine::Speaker::Me, from, std::min(*audioMs, from + kTailWindowMs)});
            // Whole seconds, rounded down: 26,400 ms gives 26.
            duration = *audioMs / 1000;
        } else if (!audioMs && keptAudio) {
            // Only the kept file: its length is learnt as it is read.
            untranscribed.append({TranscriptLine::Speaker::Me, covered, kLongestRecordingMs});
            // Zero, because neither the record nor the kept file gives a length at this point.
            duration = 0;
        }
    }
    // A recorded end is never replaced. Without one, a start of 10:00:00 and 26 seconds of audio
    // give 10:00:26; if the start is not known either, the time of the last write stands in.
    if (!endedAt && (kept.value("capturing", false) || unreadable))
        endedAt = startedAt ? startedAt->addSecs(duration) : time("writtenAt");
    auto recording
        = std::make_shared<recorder::OrvoRecording>(optionalText(kept.value("sessionApp", Json())).value_or(QString()));
    // Restored under its old id, so the rewrites that hold() sets up go to the same file. Nothing
    // is connected yet, so the steps that follow cannot write a half-restored record over the old
    // one.
    recording->restore(id, lines, untranscribed);
    // The disk was full as the process closed: its windows keep only their
    // part within the audio written, and what lies past it has no transcript.
    const auto place = [](const Json &holder, const char *key) -> std::optional<qint64> {
        // A place outside 0 to one week is treated as not given. It does not make the record
        // unreadable, unlike a bad place in a window.
        const auto ms = holder.is_object() ? json::optionalMember<qint64>(holder, key) : std::nullopt;
        return ms && *ms >= 0 && *ms <= kLongestRecordingMs ? ms : std::nullopt;
    };
    const Json cut = kept.value("audioCut", Json());
    // Both places are needed and the kept part cannot exceed the recorded one: 40,000 of 60,000 is
    // applied, 60,000 of 40,000 is ignored.
    if (const auto keptMs = place(cut, "keptMs"), recordedMs = place(cut, "recordedMs");
        keptMs && recordedMs && *keptMs <= *recordedMs)
        recording->cutAudio({*keptMs, *recordedMs});
    if (const auto from = place(kept, "noTranscriptFromMs"))
        recording->transcriptLostFrom(*from);
    QStringList competitors;
    // A name that is not text is passed over without marking the record unreadable, as
    // transcribing the audio again would not bring it back.
    for (const Json &name : kept.value("competitors", Json::array())) {
        if (name.is_string())
            competitors.append(QString::fromStdString(name.get<std::string>()));
    }
    recording->setCompetitors(competitors);
    if (startedAt)
        recording->setStartedAt(*startedAt);
    // The clock is the last resort, for a record with no end that none of the steps above could
    // give one.
    recording->finish(endedAt.value_or(m_clock.now()), duration, keptAudio, analysisAudio);
    // Its run had ended, kept to wait: it waits on as such, not as a
    // recording that was interrupted.
    if (const std::optional<QString> waiting = optionalText(kept.value("waiting", Json())))
        m_waiting[id] = *waiting;
    // Its stop was the user's: the quit that followed interrupted no recording.
    if (const auto stopped = kept.find("stoppedBeforeQuit");
        stopped != kept.end() && stopped->is_boolean() && stopped->get<bool>())
        m_stoppedBeforeQuit.insert(id);
    // After m_waiting and m_stoppedBeforeQuit are set: resume() holds the recording, which
    // rewrites its record at once from those two, and a later order would drop both facts from the
    // disk.
    resume(recording, lines.size(), untranscribed.size());
    return true;
}

// One window over all the audio, for when a record cannot say what is missing. 90,000 ms gives 0
// to 90,000, no known length gives 0 to 604,800,000, and a length of 0 gives 0 to 1 so that the
// window is not empty.
recorder::OrvoRecording::UntranscribedWindow OrvoPostRecording::wholeAudio(const std::optional<qint64> &audioMs)
{
    // Without the analysis file's length, the window reaches as far as any
    // recording does; the audio's own end cuts it.
    return {TranscriptLine::Speaker::Me, 0,
            audioMs && *audioMs <= kLongestRecordingMs ? std::max<qint64>(*audioMs, 1) : kLongestRecordingMs};
}

// The length of the audio actually on disk, in whole seconds rounded down (2,999 ms gives 2), or
// none when the analysis file cannot be measured.
std::optional<qint64> OrvoPostRecording::writtenAudioSeconds(const recorder::OrvoRecording &recording)
{
    const std::optional<qint64> ms = capturedAudioMs(recording.analysisAudioPath());
    return ms ? std::optional(*ms / 1000) : std::nullopt;
}

// The way back when a record is of no use: the audio files are looked up by the id alone. False
// means that the recording is already held or that neither file could be taken, and then nothing
// is started.
bool OrvoPostRecording::restartFromAudio(const QUuid &id, Claimed &claimed)
{
    if (m_held.count(id))
        return false;
    const QString name = recorder::uuidText(id);
    // Accepts a file only if it is a plain one in the working-audio folder and no other record has
    // claimed it. Unlike recordAudio it does not throw, so one file that cannot be used still
    // leaves the other.
    const auto own = [&](const QString &fileName) -> std::optional<QString> {
        const QString path = QDir(m_workingAudioDir).filePath(fileName);
        if (recorder::plainFileIn(path, m_workingAudioDir) != recorder::PlainFile::Plain)
            return std::nullopt;
        const QString real = QFileInfo(path).canonicalFilePath();
        return claimed.insert(real).second ? std::optional(real) : std::nullopt;
    };
    const std::optional<QString> keptAudio = own(QStringLiteral("orvo-capture-") + name + QStringLiteral(".m4a"));
    const std::optional<QString> analysisAudio = own(QStringLiteral("orvo-analysis-") + name + QStringLiteral(".wav"));
    if (!keptAudio && !analysisAudio)
        return false;
    const std::optional<qint64> audioMs = capturedAudioMs(analysisAudio);
    // A length that is unknown or beyond a week counts as 0, which makes the start below equal to
    // the end.
    const qint64 duration = audioMs && *audioMs <= kLongestRecordingMs ? *audioMs / 1000 : 0;
    // It ended when its audio was last written.
    const QDateTime endedAt = QFileInfo(analysisAudio ? *analysisAudio : *keptAudio).lastModified().toUTC();
    auto recording = std::make_shared<recorder::OrvoRecording>();
    recording->restore(id, {}, {wholeAudio(audioMs)});
    // Reckoned back from the end: audio last written at 10:05:00 and 300 seconds long started at
    // 10:00:00.
    recording->setStartedAt(endedAt.addSecs(-duration));
    recording->finish(endedAt, duration, keptAudio, analysisAudio);
    qCWarning(lcPostRecording).noquote() << "The record of recording" << name
                                         << "cannot be read: it is transcribed again from its audio";
    // No lines and one window, as restored above; the numbers only go into the log note.
    resume(recording, 0, 1);
    return true;
}

// Shared end of restartKept and restartFromAudio. It expects a recording that is already finished
// and restored, queues its processing, and holds it before returning.
void OrvoPostRecording::resume(const std::shared_ptr<recorder::OrvoRecording> &recording, qsizetype lines,
                               qsizetype untranscribed)
{
    const QString id = recorder::uuidText(recording->id());
    const qint64 duration = recording->durationSeconds();
    qCInfo(lcPostRecording).noquote() << "Finishing a recording kept by an earlier process:" << id;
    noteSave(QStringLiteral("resumed: recording %1 kept by a process that ended mid-run — lines=%2 untranscribed=%3")
                 .arg(id)
                 .arg(lines)
                 .arg(untranscribed));
    QPointer<OrvoPostRecording> self(this);
    // Finished later on this turn's stack: recoverUnsaved may run inside a
    // run's own start.
    QTimer::singleShot(0, this, [self, recording, duration] {
        // The queued start runs once control is back in the event loop. If closing has begun by
        // then, nothing starts and the record written by hold() stays for the next launch.
        if (!self || self->m_closing)
            return;
        emit self->interruptedRecordingResumed();
        self->process(recording, duration, [self](const PostRecordingOutcome &outcome) {
            if (self)
                emit self->interruptedRecordingFinished(outcome);
        });
    });
    // Held at once, so a second recovery pass leaves it alone.
    hold(recording);
}

// Every audio path named by a record on disk or by a held recording. The paths are not checked as
// recordAudio checks them, so a file counts as named even if its record would be refused. A record
// that cannot be parsed adds nothing.
QStringList OrvoPostRecording::namedAudioFiles() const
{
    QStringList named;
    const QDir dir(m_recoveryDir);
    for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        const recorder::StoreFileRead read = recorder::readJsonFile(file.filePath());
        if (read.status != recorder::StoreFileRead::Status::Parsed || !read.json.is_object())
            continue;
        const Json &record = read.json;
        // A held recording has its members under "recording", while a recovery record has the
        // audio paths at the top level beside "meeting".
        const Json &holder = record.contains("recording") ? record.at("recording") : record;
        if (!holder.is_object())
            continue;
        for (const char *key : {"keptAudio", "analysisAudio"}) {
            if (const auto path = optionalText(holder.value(key, Json())))
                named.append(QFileInfo(*path).absoluteFilePath());
        }
    }
    // Held recordings are asked as well, because writeHeld may have failed and their files may
    // then stand in no record on disk.
    for (const auto &[id, recording] : m_held) {
        for (const auto &path : {recording->keptAudioPath(), recording->analysisAudioPath()}) {
            if (path)
                named.append(QFileInfo(*path).absoluteFilePath());
        }
    }
    return named;
}

// Lists working audio that nothing names and that was last written before `before`. It only
// reports; no file is moved or deleted here.
QStringList OrvoPostRecording::unclaimedWorkingAudio(const QDateTime &before) const
{
    const QDir dir(m_workingAudioDir);
    if (!dir.exists())
        return {};
    const QStringList named = namedAudioFiles();
    QStringList unclaimed;
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files)) {
        // Both sides are absolute paths from QFileInfo, so they compare as text. A file written
        // exactly at `before` or later is passed over, which leaves out audio that may still be
        // growing.
        if (named.contains(file.absoluteFilePath()) || file.lastModified() >= before)
            continue;
        unclaimed.append(file.absoluteFilePath());
    }
    if (!unclaimed.isEmpty())
        qCWarning(lcPostRecording).noquote()
            << "Audio no kept recording names stays in" << m_workingAudioDir << ":" << unclaimed.size() << "files";
    return unclaimed;
}

// Recovery ------------------------------------------------------------------

bool OrvoPostRecording::keepForRecovery(const OrvoMeeting &meeting, const std::optional<QString> &keptAudio,
                                        const std::optional<QString> &analysisAudio)
{
    // Writes a meeting that could not be saved, with the paths of its audio, for recoverUnsaved to
    // store later. False means that nothing was written by this call, so the caller cannot count
    // on a recovery.
    Json record;
    try {
        record = Json {{"meeting", meeting.toJson()},
                       {"keptAudio", textOrNull(keptAudio)},
                       {"analysisAudio", textOrNull(analysisAudio)}};
    } catch (const Json::exception &) {
        return false;
    }
    // recoverUnsaved refuses a recovery record whose name is not exactly this, so the two have to
    // change together.
    const QString path = QDir(m_recoveryDir).filePath(recorder::uuidText(meeting.id) + QStringLiteral(".json"));
    if (const recorder::StoreWrite written
        = recorder::writeOwnStoreFile(path, QByteArray::fromStdString(record.dump(2)));
        !written) {
        qCWarning(lcPostRecording).noquote()
            << "An unsaved meeting could not be kept for recovery either:" << written.error;
        return false;
    }
    return true;
}

void OrvoPostRecording::forgetRecovery(const QUuid &id)
{
    // Has to build the same name as keepForRecovery. If there is no such file the removal fails
    // without effect.
    QFile::remove(QDir(m_recoveryDir).filePath(recorder::uuidText(id) + QStringLiteral(".json")));
}

// Goes through the records once, in order of name, and returns how many were taken up: meetings
// stored and recordings queued to be finished. The listing is made before the loop, so files that
// the pass itself writes or renames are not visited again.
int OrvoPostRecording::recoverUnsaved()
{
    const QDir dir(m_recoveryDir);
    if (!dir.exists())
        return 0;
    int stored = 0;
    // Each file a record names is named by that record alone.
    Claimed claimed = heldAudioFiles();
    // Links (to a file or to nothing) are listed too, to be refused.
    for (const QFileInfo &file :
         dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name)) {
        OrvoMeeting meeting;
        std::optional<QString> keptAudio;
        std::optional<QString> analysisAudio;
        const QString name = file.fileName();
        const bool heldRecord = name.endsWith(QLatin1String(kHeldSuffix));
        // Tested before the read, so a link is refused without readJsonFile being given its path.
        if (file.isSymLink()) {
            refuse(file.filePath(), QStringLiteral("a link, not a file"));
            continue;
        }
        const recorder::StoreFileRead read = recorder::readJsonFile(file.filePath(), kLargestRecord);
        // The file went away between the listing and the read, so there is nothing to refuse.
        if (read.status == recorder::StoreFileRead::Status::Missing)
            continue;
        // Whatever throws in here concerns one record. It is refused below and the pass goes on
        // with the next.
        try {
            if (read.status != recorder::StoreFileRead::Status::Parsed)
                throw std::runtime_error(read.error.toStdString());
            if (!read.json.is_object())
                throw std::runtime_error("not a JSON object");
            const Json &record = read.json;
            // The content decides the kind, not the name: restartKept then checks that the name
            // fits a held recording.
            if (record.contains("recording")) {
                if (restartKept(record, file.filePath(), claimed))
                    ++stored;
                continue;
            }
            meeting = OrvoMeeting::fromJson(record.at("meeting"));
            // Compared as text, so upper and lower case matter here. forgetRecovery builds its
            // name from the id, and a file under another name would not be removed after the save.
            if (name != recorder::uuidText(meeting.id) + QStringLiteral(".json"))
                throw std::runtime_error("its name is not its meeting's");
            // The meeting's id is passed along, so audio that already lies beside the history
            // under the meeting's own name is accepted too.
            keptAudio = recordAudio(record, "keptAudio", meeting.id, claimed);
            analysisAudio = recordAudio(record, "analysisAudio", meeting.id, claimed);
        } catch (const std::exception &error) {
            // A recording whose record cannot be read or used (its id not the
            // one its name carries) is heard again from its audio, found by
            // the id of its name, the one its audio files are named by.
            const QUuid id = QUuid::fromString(name.left(name.size() - qsizetype(std::strlen(kHeldSuffix))));
            // Only a file with the held suffix, of a size that could be read and with an id in its
            // name is worth a try. A recovery record has no such suffix and is just set aside.
            const bool hear = heldRecord && !read.tooLarge && !id.isNull();
            // Called inside refuse(), before it returns, so capturing the loop's variables by
            // reference holds. A recording heard again counts towards the result like one
            // restarted from its record.
            refuse(file.filePath(), QString::fromUtf8(error.what()), [&] {
                const bool heard = hear && restartFromAudio(id, claimed);
                stored += heard ? 1 : 0;
                return heard;
            });
            continue;
        }
        // A meeting already listed had its follow-up when it was stored.
        const bool listed = m_history.meeting(meeting.id).has_value();
        // A try that fails again writes the file afresh.
        const Saved saved = saveMeeting(meeting, keptAudio, analysisAudio);
        // The meeting stays on disk for a later pass and is not counted.
        if (saved == Saved::No)
            continue;
        // Only a plain Yes removes the record. A result that is neither Yes nor No keeps the file
        // for another pass, although the meeting is counted and followed up.
        if (saved == Saved::Yes)
            forgetRecovery(meeting.id);
        noteSave(QStringLiteral("recovered: meeting %1").arg(recorder::uuidText(meeting.id)));
        if (!listed)
            followUp(meeting, analysisAudio);
        ++stored;
        // A save that failed before and worked now is said, once: its
        // record is gone from here on.
        if (saved == Saved::Yes) {
            PostRecordingOutcome outcome;
            outcome.kind = PostRecordingOutcome::Kind::SavedLater;
            outcome.meetingId = meeting.id;
            emit interruptedRecordingFinished(outcome);
        }
    }
    return stored;
}

// Turns an outcome into a title and a sentence for the user. The text is put together from who it
// is about, what became of it, and `length`, which says how much audio there is and from where a
// transcript is lacking.
RecoveryNotice recoveryNotice(const PostRecordingOutcome &outcome)
{
    using Kind = PostRecordingOutcome::Kind;
    // It was waiting before and still waits, so there is nothing new to tell and the notice is
    // empty.
    if (outcome.waited && outcome.kind == Kind::WaitingForModel)
        return {};
    // Who the sentence is about.
    const QString recording = outcome.waited ? QStringLiteral("A kept recording ")
        : outcome.stoppedBeforeQuit          ? QStringLiteral("A recording you stopped before Parleyhound last closed ")
                                             : QStringLiteral("A recording interrupted when Parleyhound last closed ");
    // How much of it there is: the recording's length, and whether its audio
    // was kept with it.
    QString length;
    // recordedSeconds is set when the audio was cut short, and the text then compares what was
    // kept with what was recorded. Otherwise the length is given only if it is known and above
    // zero.
    if (outcome.recordedSeconds) {
        // Its audio's end could not be kept: how much was, and which part of
        // the call has no transcript.
        const bool discarded = outcome.kind == Kind::Refused || outcome.kind == Kind::FillerOnly;
        length = QStringLiteral(" It %1 %2%3: the disk was full when Parleyhound closed, and the rest could not be "
                                "kept. ")
                     .arg(discarded ? QStringLiteral("held") : QStringLiteral("holds"),
                          recorder::keptAudioText(outcome.audioSeconds.value_or(0), *outcome.recordedSeconds),
                          outcome.audioKept ? QStringLiteral(", kept with it") : QString())
            + recorder::noTranscriptText(outcome.noTranscriptFromSeconds);
    } else {
        if (outcome.audioSeconds && *outcome.audioSeconds > 0)
            length = outcome.audioKept
                ? QStringLiteral(" It holds %1 of audio, kept with it.")
                      .arg(recorder::audioLengthText(*outcome.audioSeconds))
                : QStringLiteral(" It holds %1 of audio.").arg(recorder::audioLengthText(*outcome.audioSeconds));
        // Windows whose audio is not in its files.
        if (outcome.noTranscriptFromSeconds)
            length += QStringLiteral(" ") + recorder::noTranscriptText(outcome.noTranscriptFromSeconds)
                + QStringLiteral(" Its audio could not be kept.");
    }
    // Judged on what could be transcribed: said so when part of the call
    // has no transcript, never as transcribed in full.
    const bool partial = outcome.recordedSeconds || outcome.noTranscriptFromSeconds;
    // The switch has no default, so a compiler that checks enum switches can point out a kind
    // added later without a text.
    switch (outcome.kind) {
    case Kind::Stored:
        // A place in keptAt means the meeting is saved but its audio is not in yet, so the notice
        // gives that place instead of the length.
        if (!outcome.keptAt.isEmpty())
            return {QStringLiteral("Recording recovered"),
                    recording
                        + QStringLiteral("has been finished and saved with your meetings, without its audio for now: "
                                         "the audio could not be moved in. It stays in %1 and is tried again.")
                              .arg(outcome.keptAt)};
        return {outcome.waited || outcome.stoppedBeforeQuit ? QStringLiteral("Recording saved")
                                                            : QStringLiteral("Recording recovered"),
                recording + QStringLiteral("has been finished and saved with your meetings.") + length};
    case Kind::WaitingForModel:
        return {QStringLiteral("Recording kept"),
                recording
                    + QStringLiteral("is kept and waits for the speech model; it is transcribed and saved as soon as "
                                     "the model is ready.")
                    + length};
    case Kind::NotAllTranscribed:
        return {QStringLiteral("Recording kept"), recording + QStringLiteral("is kept. ") + outcome.message + length};
    case Kind::SaveFailed:
        // The message may open with the general failure text, which this sentence already says.
        // That opening is cut and only what follows is kept; sizeof counts the closing zero, hence
        // the 1 taken off. A message that opens otherwise is left out.
        return {QStringLiteral("Recording not saved yet"),
                recording + QStringLiteral("could not be saved")
                    + (outcome.message.startsWith(QLatin1String(OrvoPostRecording::kSaveFailedMessage))
                           ? outcome.message.mid(qsizetype(sizeof(OrvoPostRecording::kSaveFailedMessage) - 1))
                           : QString())
                    + QStringLiteral(". It is kept with its audio in %1 and tried again.").arg(outcome.keptAt)};
    case Kind::Refused:
        // A recording whose audio was cut, or part of which has no transcript, must not be
        // described as transcribed in full.
        if (partial)
            return {QStringLiteral("Recording discarded"),
                    recording
                        + QStringLiteral("was transcribed as far as its audio was kept and held too little speech to "
                                         "keep.")
                        + length};
        return {QStringLiteral("Recording discarded"),
                recording + QStringLiteral("was transcribed in full and held too little speech to keep.")};
    case Kind::FillerOnly:
        if (partial)
            return {QStringLiteral("Recording discarded"),
                    recording
                        + QStringLiteral("was transcribed as far as its audio was kept and held no speech, only "
                                         "noise.")
                        + length};
        return {QStringLiteral("Recording discarded"),
                recording + QStringLiteral("was transcribed in full and held no speech, only noise.")};
    case Kind::SavedLater:
        return {QStringLiteral("Meeting saved"),
                QStringLiteral("A meeting that could not be saved before has now been saved with your meetings.")};
    case Kind::SetAside:
        // True only if the record could be moved aside and a new run was started from the audio;
        // otherwise the notice promises no transcript.
        if (outcome.heardAgain)
            return {QStringLiteral("Recording kept"),
                    QStringLiteral("The record of a recording interrupted when Parleyhound last closed could not be "
                                   "read; it was set aside, untouched, as %1, and the recording is transcribed again "
                                   "from its audio.")
                        .arg(outcome.keptAt)};
        return {QStringLiteral("Recording record set aside"),
                QStringLiteral("A record of an unfinished recording could not be used and was set aside, untouched, "
                               "as %1. Nothing it names was changed.")
                    .arg(outcome.keptAt)};
    }
    return {};
}

} // namespace ph::recorderui
