// What a recording's processing keeps on disk for the next start: the
// recording itself while it is transcribed (held), the meeting a failed save
// could not store (recovery), and taking both up again at launch.
#include "recorderui/OrvoPostRecording.h"

#include "core/Clock.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoRecording.h"
#include "recorder/OrvoStores.h"
#include "recorder/StoreFiles.h"
#include "records/Wire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace ph::recorderui {

using recorder::OrvoMeeting;
using recorder::TranscriptLine;

namespace {

std::optional<QString> optionalText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

constexpr char kHeldSuffix[] = ".recording.json";
// Bounds on what is read back from a kept file: a week of audio, windows of
// a week's recording, 64 MB of text.
constexpr qint64 kLongestRecordingMs = qint64(7) * 24 * 3600 * 1000;
constexpr qint64 kMostWindows = kLongestRecordingMs / 1000;
constexpr qint64 kLargestRecord = qint64(64) * 1024 * 1024;
// The windows the audio after a recording's last window is cut into.
constexpr qint64 kTailWindowMs = 5'000;

Json untranscribedJson(const recorder::OrvoRecording::UntranscribedWindow &window)
{
    return Json {{"speaker", recorder::TranscriptLine::speakerText(window.side).toStdString()},
                 {"startMs", window.startMs ? Json(*window.startMs) : Json(nullptr)},
                 {"endMs", window.endMs ? Json(*window.endMs) : Json(nullptr)}};
}

recorder::OrvoRecording::UntranscribedWindow untranscribedFrom(const Json &value)
{
    recorder::OrvoRecording::UntranscribedWindow window;
    window.side
        = recorder::TranscriptLine::speakerFromText(optionalText(value.value("speaker", Json())).value_or(QString()))
              .value_or(recorder::TranscriptLine::Speaker::Me);
    window.startMs = json::optionalMember<qint64>(value, "startMs");
    window.endMs = json::optionalMember<qint64>(value, "endMs");
    // A place no recording has: the window is one whose place is not known.
    const auto sane = [](const std::optional<qint64> &ms) {
        return ms && *ms >= 0 && *ms <= kLongestRecordingMs;
    };
    if (!sane(window.startMs) || !sane(window.endMs)) {
        window.startMs.reset();
        window.endMs.reset();
    }
    return window;
}

// Where the audio of a recording that was still capturing ends, in ms: the
// 16-bit, 16 kHz analysis file's length (its header was never completed).
std::optional<qint64> capturedAudioMs(const std::optional<QString> &analysisAudio)
{
    if (!analysisAudio)
        return std::nullopt;
    const qint64 bytes = QFileInfo(*analysisAudio).size() - 44;
    if (bytes <= 0)
        return std::nullopt;
    return bytes / 32; // 32 bytes a millisecond
}

} // namespace

// Held recordings -------------------------------------------------------------

QString OrvoPostRecording::heldRecordingPath(const QUuid &recordingId) const
{
    return QDir(m_recoveryDir).filePath(recorder::uuidText(recordingId) + QLatin1String(kHeldSuffix));
}

void OrvoPostRecording::hold(const std::shared_ptr<recorder::OrvoRecording> &recording)
{
    if (!recording || m_held.count(recording->id()))
        return;
    m_held.emplace(recording->id(), recording);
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
    writeHeld(*raw);
}

void OrvoPostRecording::forget(const std::shared_ptr<recorder::OrvoRecording> &recording)
{
    if (recording)
        release(recording->id());
}

void OrvoPostRecording::writeHeld(const recorder::OrvoRecording &recording)
{
    Json lines = Json::array();
    for (const TranscriptLine &line : recording.lines())
        lines.push_back(line.toJson());
    Json untranscribed = Json::array();
    for (const auto &window : recording.untranscribedWindows())
        untranscribed.push_back(untranscribedJson(window));
    Json pending = Json::array();
    for (const auto &window : recording.inFlightWindows())
        pending.push_back(untranscribedJson(window));
    Json competitors = Json::array();
    for (const QString &name : recording.competitors())
        competitors.push_back(name.toStdString());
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
                         {"analysisAudio", textOrNull(recording.analysisAudioPath())}}}};
    if (const recorder::StoreWrite written
        = recorder::writeStoreFileChecked(heldRecordingPath(recording.id()), json::dumpPretty(record));
        !written)
        qCWarning(lcPostRecording).noquote() << "A recording could not be kept on disk:" << written.error;
}

void OrvoPostRecording::release(const QUuid &recordingId)
{
    const auto it = m_held.find(recordingId);
    if (it == m_held.end())
        return;
    disconnect(it->second.get(), nullptr, this, nullptr);
    m_held.erase(it);
    m_journalOnly.erase(recordingId);
    const bool listed = m_waiting.erase(recordingId) > 0;
    QFile::remove(heldRecordingPath(recordingId));
    if (listed)
        emit keptRecordingsChanged();
}

void OrvoPostRecording::runEnded(const QUuid &recordingId, const PostRecordingOutcome &outcome)
{
    using Kind = PostRecordingOutcome::Kind;
    if (outcome.kind == Kind::WaitingForModel
        || (outcome.kind == Kind::SaveFailed && m_journalOnly.count(recordingId))) {
        // Kept whole on disk until it can be finished.
        m_waiting[recordingId] = outcome.message;
        if (const auto it = m_held.find(recordingId); it != m_held.end())
            writeHeld(*it->second);
        emit keptRecordingsChanged();
        return;
    }
    release(recordingId);
}

void OrvoPostRecording::retry()
{
    if (m_closing)
        return;
    recoverUnsaved();
    std::vector<std::shared_ptr<recorder::OrvoRecording>> again;
    for (const auto &[id, state] : m_waiting) {
        if (const auto it = m_held.find(id); it != m_held.end())
            again.push_back(it->second);
    }
    for (const auto &recording : again) {
        QPointer<OrvoPostRecording> self(this);
        process(recording, recording->durationSeconds(), [self](const PostRecordingOutcome &outcome) {
            if (self)
                emit self->interruptedRecordingFinished(outcome);
        });
    }
}

QString OrvoPostRecording::saveFailureMessage() const
{
    return QString::fromLatin1(m_history.lastWrite().diskFull ? kDiskFullMessage : kSaveFailedMessage);
}

void OrvoPostRecording::noteUnsaved(const OrvoMeeting &meeting, const QString &state)
{
    m_unsaved[meeting.id] = {meeting.id, meeting.startedAt, meeting.durationSeconds, state};
    emit keptRecordingsChanged();
}

QList<KeptRecording> OrvoPostRecording::keptRecordings() const
{
    QList<KeptRecording> kept;
    for (const auto &[id, meeting] : m_unsaved)
        kept.append(meeting);
    for (const auto &[id, state] : m_waiting) {
        const auto it = m_held.find(id);
        if (it == m_held.end())
            continue;
        kept.append({id, it->second->startedAt(), it->second->durationSeconds(), state});
    }
    return kept;
}

void OrvoPostRecording::close()
{
    if (m_closing)
        return;
    m_closing = true;
    for (const auto &[id, recording] : m_held)
        writeHeld(*recording);
    qCInfo(lcPostRecording, "Closing with %d recordings kept for the next start", int(m_held.size()));
}

std::optional<QString> OrvoPostRecording::ownPath(const std::optional<QString> &path, bool &refused) const
{
    if (!path)
        return std::nullopt;
    if (recorder::isInsideFolder(*path, m_workingAudioDir) || recorder::isInsideFolder(*path, m_history.directory()))
        return path;
    qCWarning(lcPostRecording).noquote() << "Refused a path outside the application's folders:" << *path;
    refused = true;
    return std::nullopt;
}

void OrvoPostRecording::refuse(const QString &file, const QString &why)
{
    const QString aside = recorder::setAsideUnreadable(file);
    qCWarning(lcPostRecording).noquote() << "Refused" << QFileInfo(file).fileName() << "among the unsaved meetings ("
                                         << why << "); set aside as"
                                         << (aside.isEmpty() ? QStringLiteral("(it stays)")
                                                             : QFileInfo(aside).fileName());
    noteSave(QStringLiteral("refused: %1 (%2)").arg(QFileInfo(file).fileName(), why));
}

bool OrvoPostRecording::restartKept(const Json &value)
{
    const Json &kept = value.at("recording");
    if (!kept.is_object())
        throw std::runtime_error("not a recording");
    const auto id = QUuid::fromString(optionalText(kept.value("id", Json())).value_or(QString()));
    if (id.isNull())
        throw std::runtime_error("no id");
    if (m_held.count(id))
        return false;
    bool refused = false;
    const std::optional<QString> keptAudio = ownPath(optionalText(kept.value("keptAudio", Json())), refused);
    const std::optional<QString> analysisAudio = ownPath(optionalText(kept.value("analysisAudio", Json())), refused);
    if (refused)
        throw std::runtime_error("names a file outside the application's folders");
    QList<TranscriptLine> lines;
    for (const Json &line : kept.value("lines", Json::array())) {
        try {
            lines.append(TranscriptLine::fromJson(line));
        } catch (const std::exception &) { }
    }
    QList<recorder::OrvoRecording::UntranscribedWindow> untranscribed;
    for (const Json &window : kept.value("untranscribed", Json::array()))
        untranscribed.append(untranscribedFrom(window));
    // Windows that had not landed when the process ended were never
    // transcribed: their place in the audio is what remains of them.
    qint64 untimed = json::optionalMember<qint64>(kept, "pendingWindows").value_or(0);
    for (const Json &window : kept.value("pending", Json::array())) {
        untranscribed.append(untranscribedFrom(window));
        --untimed;
    }
    for (qint64 i = 0; i < std::min(untimed, kMostWindows); ++i)
        untranscribed.append(recorder::OrvoRecording::UntranscribedWindow {});
    const auto time = [&](const char *key) {
        return json::parseIsoDate(optionalText(kept.value(key, Json())).value_or(QString()));
    };
    const std::optional<QDateTime> startedAt = time("startedAt");
    std::optional<QDateTime> endedAt = time("endedAt");
    qint64 duration = json::optionalMember<qint64>(kept, "durationSeconds").value_or(0);
    if (kept.value("capturing", false) || !endedAt) {
        // Ended while it was still recording: it lasts as long as its audio,
        // and the audio after the last window sent to the recognizer is
        // transcribed in windows of its own.
        const std::optional<qint64> audioMs = capturedAudioMs(analysisAudio);
        qint64 covered = 0;
        for (const TranscriptLine &line : lines)
            covered = std::max(covered, line.endMs.value_or(0));
        for (const auto &window : untranscribed)
            covered = std::max(covered, window.endMs.value_or(0));
        if (audioMs && *audioMs <= kLongestRecordingMs) {
            for (qint64 from = covered; *audioMs - from >= 1'000; from += kTailWindowMs)
                untranscribed.append({TranscriptLine::Speaker::Me, from, std::min(*audioMs, from + kTailWindowMs)});
            duration = *audioMs / 1000;
        }
        if (!endedAt)
            endedAt = startedAt ? startedAt->addSecs(duration) : time("writtenAt");
    }
    auto recording
        = std::make_shared<recorder::OrvoRecording>(optionalText(kept.value("sessionApp", Json())).value_or(QString()));
    recording->restore(id, lines, untranscribed);
    QStringList competitors;
    for (const Json &name : kept.value("competitors", Json::array())) {
        if (name.is_string())
            competitors.append(QString::fromStdString(name.get<std::string>()));
    }
    recording->setCompetitors(competitors);
    if (startedAt)
        recording->setStartedAt(*startedAt);
    auto existing = [](std::optional<QString> path) {
        return path && QFileInfo::exists(*path) ? path : std::nullopt;
    };
    recording->finish(endedAt.value_or(m_clock.now()), duration, existing(keptAudio), existing(analysisAudio));
    qCInfo(lcPostRecording).noquote() << "Finishing a recording kept by an earlier process:" << recorder::uuidText(id);
    noteSave(QStringLiteral("resumed: recording %1 kept by a process that ended mid-run — lines=%2 untranscribed=%3")
                 .arg(recorder::uuidText(id))
                 .arg(lines.size())
                 .arg(untranscribed.size()));
    QPointer<OrvoPostRecording> self(this);
    // Finished later on this turn's stack: recoverUnsaved may run inside a
    // run's own start.
    QTimer::singleShot(0, this, [self, recording, duration] {
        if (!self || self->m_closing)
            return;
        self->process(recording, duration, [self](const PostRecordingOutcome &outcome) {
            if (self)
                emit self->interruptedRecordingFinished(outcome);
        });
    });
    // Held at once, so a second recovery pass leaves it alone.
    hold(recording);
    return true;
}

QStringList OrvoPostRecording::namedAudioFiles() const
{
    QStringList named;
    const QDir dir(m_recoveryDir);
    for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const std::optional<Json> record = json::parse(in.readAll());
        if (!record || !record->is_object())
            continue;
        const Json &holder = record->contains("recording") ? record->at("recording") : *record;
        if (!holder.is_object())
            continue;
        for (const char *key : {"keptAudio", "analysisAudio"}) {
            if (const auto path = optionalText(holder.value(key, Json())))
                named.append(QFileInfo(*path).absoluteFilePath());
        }
    }
    for (const auto &[id, recording] : m_held) {
        for (const auto &path : {recording->keptAudioPath(), recording->analysisAudioPath()}) {
            if (path)
                named.append(QFileInfo(*path).absoluteFilePath());
        }
    }
    return named;
}

QStringList OrvoPostRecording::unclaimedWorkingAudio(const QDateTime &before) const
{
    const QDir dir(m_workingAudioDir);
    if (!dir.exists())
        return {};
    const QStringList named = namedAudioFiles();
    QStringList unclaimed;
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files)) {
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
    Json record;
    try {
        record = Json {{"meeting", meeting.toJson()},
                       {"keptAudio", textOrNull(keptAudio)},
                       {"analysisAudio", textOrNull(analysisAudio)}};
    } catch (const Json::exception &) {
        return false;
    }
    const QString path = QDir(m_recoveryDir).filePath(recorder::uuidText(meeting.id) + QStringLiteral(".json"));
    if (const recorder::StoreWrite written
        = recorder::writeStoreFileChecked(path, QByteArray::fromStdString(record.dump(2)));
        !written) {
        qCWarning(lcPostRecording).noquote()
            << "An unsaved meeting could not be kept for recovery either:" << written.error;
        return false;
    }
    return true;
}

void OrvoPostRecording::forgetRecovery(const QUuid &id)
{
    QFile::remove(QDir(m_recoveryDir).filePath(recorder::uuidText(id) + QStringLiteral(".json")));
}

int OrvoPostRecording::recoverUnsaved()
{
    const QDir dir(m_recoveryDir);
    if (!dir.exists())
        return 0;
    int stored = 0;
    for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        OrvoMeeting meeting;
        std::optional<QString> keptAudio;
        std::optional<QString> analysisAudio;
        if (file.size() > kLargestRecord) {
            refuse(file.filePath(), QStringLiteral("larger than any record the application writes"));
            continue;
        }
        const recorder::StoreFileRead read = recorder::readJsonFile(file.filePath());
        if (read.status == recorder::StoreFileRead::Status::Missing)
            continue;
        try {
            if (read.status != recorder::StoreFileRead::Status::Parsed || !read.json.is_object())
                throw std::runtime_error("not a JSON object");
            const Json &record = read.json;
            if (record.contains("recording")) {
                if (restartKept(record))
                    ++stored;
                continue;
            }
            meeting = OrvoMeeting::fromJson(record.at("meeting"));
            bool refused = false;
            keptAudio = ownPath(optionalText(record.value("keptAudio", Json())), refused);
            analysisAudio = ownPath(optionalText(record.value("analysisAudio", Json())), refused);
            if (refused)
                throw std::runtime_error("names a file outside the application's folders");
        } catch (const std::exception &error) {
            refuse(file.filePath(), QString::fromUtf8(error.what()));
            continue;
        }
        if (keptAudio && !QFileInfo::exists(*keptAudio))
            keptAudio.reset();
        if (analysisAudio && !QFileInfo::exists(*analysisAudio))
            analysisAudio.reset();
        // A meeting already listed had its follow-up when it was stored.
        const bool listed = m_history.meeting(meeting.id).has_value();
        // A try that fails again writes the file afresh.
        const Saved saved = saveMeeting(meeting, keptAudio, analysisAudio);
        if (saved == Saved::No)
            continue;
        if (saved == Saved::Yes)
            forgetRecovery(meeting.id);
        noteSave(QStringLiteral("recovered: meeting %1").arg(recorder::uuidText(meeting.id)));
        if (!listed)
            followUp(meeting, analysisAudio);
        ++stored;
    }
    return stored;
}

RecoveryNotice recoveryNotice(const PostRecordingOutcome &outcome)
{
    using Kind = PostRecordingOutcome::Kind;
    const QString interrupted = QStringLiteral("A recording interrupted when Parleyhound last closed ");
    switch (outcome.kind) {
    case Kind::Stored:
        if (!outcome.keptAt.isEmpty())
            return {QStringLiteral("Recording recovered"),
                    interrupted
                        + QStringLiteral("has been finished and saved with your meetings, without its audio for now: "
                                         "the audio could not be moved in. It stays in %1 and is tried again.")
                              .arg(outcome.keptAt)};
        return {QStringLiteral("Recording recovered"),
                interrupted + QStringLiteral("has been finished and saved with your meetings.")};
    case Kind::WaitingForModel:
        return {QStringLiteral("Recording kept"),
                interrupted
                    + QStringLiteral("is kept and waits for the speech model; it is transcribed and saved as soon as "
                                     "the model is ready.")};
    case Kind::SaveFailed:
        return {QStringLiteral("Recording not saved yet"),
                interrupted + QStringLiteral("could not be saved")
                    + (outcome.message.startsWith(QLatin1String(OrvoPostRecording::kSaveFailedMessage))
                           ? outcome.message.mid(qsizetype(sizeof(OrvoPostRecording::kSaveFailedMessage) - 1))
                           : QString())
                    + QStringLiteral(". It is kept with its audio in %1 and tried again.").arg(outcome.keptAt)};
    case Kind::Refused:
        return {QStringLiteral("Recording discarded"),
                interrupted + QStringLiteral("was transcribed in full and held too little speech to keep.")};
    case Kind::FillerOnly:
        return {QStringLiteral("Recording discarded"),
                interrupted + QStringLiteral("was transcribed in full and held no speech, only noise.")};
    }
    return {};
}

} // namespace ph::recorderui
