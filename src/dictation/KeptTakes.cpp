/*
 * Stores dictation takes whose transcription failed and transcribes them again later. Each take is
 * a WAV with a JSON record beside it, and the folder itself is the list of what is waiting.
 * transcribePending queues the takes found there, and next works through them one at a time, each
 * result starting the following one. finishOne puts the text into the history and only then
 * deletes the audio, so a failure on the way leaves the take in place.
 */
#include "dictation/KeptTakes.h"

#include "core/JsonRecord.h"
#include "core/Log.h"
#include "dictation/AudioRecorder.h"
#include "dictation/DictationTranscriber.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace ph::dictation {

namespace {

using Entry = TranscriptHistory::Entry;

// The longest take the recorder holds, with its WAV header; a take's record
// is a few hundred bytes.
constexpr qint64 kMaxTakeBytes = AudioRecorder::kMaxBytes + 44;
// A larger record is treated as unreadable, and readRecord then builds a substitute.
constexpr qint64 kMaxRecordBytes = 64 * 1024;

// Cuts the last four characters, so the path must end in ".wav": "take-x.wav" becomes
// "take-x.json".
QString recordPath(const QString &wavPath)
{
    return wavPath.chopped(4) + QStringLiteral(".json");
}

// The file's bytes when it is a plain file of at most `limit` bytes.
std::optional<QByteArray> readBounded(const QString &path, qint64 limit)
{
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte beyond the limit, so a file that is too large shows itself by its length
    // and is refused, not silently cut short.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

// An empty id or name is recorded as absent; next turns it back into an empty string.
std::optional<QString> optionalText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// True only when the entry is found again after loading the history. finishOne deletes the audio
// on this answer, so a successful append alone is not enough.
bool storeInHistory(const Entry &entry)
{
    TranscriptHistory history(&platform::UserDefaults::standard());
    if (!history.append(entry))
        return false;
    const QList<Entry> stored = history.load();
    return std::any_of(stored.begin(), stored.end(), [&](const Entry &kept) { return kept.id == entry.id; });
}

} // namespace

KeptTakes::KeptTakes(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.transcriber);
    if (m_deps.folder.isEmpty())
        m_deps.folder = defaultFolder();
    if (!m_deps.history)
        m_deps.history = storeInHistory;
}

QString KeptTakes::defaultFolder()
{
    return platform::Folders::appData() + QStringLiteral("/Dictation/Kept");
}

bool KeptTakes::keep(const QByteArray &wav, const DictationTarget &target, const QDateTime &dictatedAt)
{
    // The same size limit applies when the take is read back, so nothing is stored that next would
    // refuse for its size.
    if (wav.isEmpty() || wav.size() > kMaxTakeBytes)
        return false;
    // The UTC time has a fixed width down to the millisecond, which makes the order of names the
    // order of time: 5 March 2024, 14:07:09.123 gives "take-20240305T140709123-" and eight random
    // hex digits. Those keep two takes of the same millisecond apart.
    const QString stem = m_deps.folder + QStringLiteral("/take-")
        + dictatedAt.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz")) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString wavPath = stem + QStringLiteral(".wav");
    // The record goes first: a WAV on the disk always has its record.
    const Entry record = Entry::make({}, optionalText(target.applicationId), optionalText(target.name), dictatedAt);
    const auto recordWritten
        = platform::Folders::writePrivateFileChecked(recordPath(wavPath), json::dump(record.toJson()));
    const auto wavWritten
        = recordWritten ? platform::Folders::writePrivateFileChecked(wavPath, wav) : platform::Folders::FileWrite {};
    if (!wavWritten) {
        // Without its WAV the record would be left behind as an orphan, since takes lists only WAV
        // files.
        QFile::remove(recordPath(wavPath));
        const QString why = recordWritten ? wavWritten.error : recordWritten.error;
        Log::dictation().error(QStringLiteral("A failed take could not be kept: ") + why);
        return false;
    }
    Log::dictation().info(QStringLiteral("Failed take kept for a later transcription (%1 bytes)").arg(wav.size()));
    emit changed();
    return true;
}

QStringList KeptTakes::takes() const
{
    const QDir folder(m_deps.folder);
    QStringList paths;
    // The names sort by the time of the take.
    for (const QString &name :
         folder.entryList({QStringLiteral("take-*.wav")}, QDir::Files | QDir::NoSymLinks, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

Entry KeptTakes::readRecord(const QString &wavPath) const
{
    // A record that does not read still lets the text into the history,
    // dated when the take was kept.
    if (const auto bytes = readBounded(recordPath(wavPath), kMaxRecordBytes)) {
        if (const std::optional<Json> parsed = json::parse(*bytes)) {
            try {
                return Entry::fromJson(*parsed);
            } catch (const wire::DecodeError &) { }
        }
    }
    return Entry::make({}, std::nullopt, std::nullopt, QFileInfo(wavPath).lastModified());
}

void KeptTakes::transcribePending()
{
    // One run at a time. A request during a run is only noted, however often it comes, and next
    // starts one more run at the end, which also picks up takes kept in the meantime.
    if (m_running) {
        m_again = true;
        return;
    }
    if (m_deps.ready && !m_deps.ready())
        return;
    m_queue = takes();
    // Takes that transcribed to nothing are skipped by later runs of this object, but their files
    // stay. Takes that failed with an error are not in this set and are tried again.
    m_queue.removeIf([this](const QString &wavPath) { return m_gaveNoText.contains(wavPath); });
    if (m_queue.isEmpty())
        return;
    Log::dictation().info(QStringLiteral("Transcribing %1 kept takes").arg(m_queue.size()));
    m_running = true;
    emit changed(); // no longer waiting for the model
    next();
}

void KeptTakes::next()
{
    if (m_queue.isEmpty()) {
        // Cleared before the new run starts; otherwise transcribePending would take this run as
        // still going and only note the request again. The exchange resets the note, so one
        // request causes one extra run.
        m_running = false;
        if (std::exchange(m_again, false))
            transcribePending();
        return;
    }
    const QString wavPath = m_queue.takeFirst();
    const std::optional<QByteArray> wav = readBounded(wavPath, kMaxTakeBytes);
    if (!wav) {
        // An unreadable take does not hold up the others: its files stay and the queue moves on.
        Log::dictation().error(QStringLiteral("A kept take could not be read; it stays kept"));
        return next();
    }
    const Entry record = readRecord(wavPath);
    const DictationTarget target {{}, record.bundleIdentifier.value_or(QString()), record.appName.value_or(QString())};
    // The answer comes later, when this object may be gone; the continuation checks the pointer
    // before it touches any member.
    QPointer<KeptTakes> self(this);
    m_deps.transcriber->transcribe(*wav, target).then(this, [self, wavPath, record](const TranscriptResult &result) {
        if (!self)
            return;
        if (!result) {
            Log::dictation().error(
                QStringLiteral("A kept take failed again (%1); it stays kept").arg(result.error().describe()));
            return self->next();
        }
        // An instruction is not carried out later: its words are text.
        const TranscriptOutcome &outcome = result.value();
        const QString text = outcome.isAction && !outcome.asText.isEmpty() ? outcome.asText : outcome.text;
        self->finishOne(wavPath, record, text);
        self->next();
    });
}

// Ends one take in one of four ways: the WAV has vanished and the text is dropped, the text is
// empty, the history refuses it, or it is stored and the audio removed. The caller goes on to the
// next take in each case.
void KeptTakes::finishOne(const QString &wavPath, const Entry &record, const QString &text)
{
    if (!QFileInfo::exists(wavPath))
        return; // deleted on the user's word meanwhile: its text goes too
    if (text.isEmpty()) {
        Log::dictation().info(QStringLiteral("A kept take gave no text; it stays kept"));
        m_gaveNoText.insert(wavPath);
        return;
    }
    Entry entry = record;
    // The recorded entry keeps its original date and application, so the late text is filed under
    // the time it was spoken.
    entry.text = text;
    if (!m_deps.history(entry)) {
        Log::dictation().error(QStringLiteral("A kept take's text could not be stored in the history; it stays kept"));
        return;
    }
    Log::dictation().info(
        QStringLiteral("A kept take is in the history (%1 chars); its audio is removed").arg(characterCount(text)));
    remove(wavPath);
    emit changed();
}

bool KeptTakes::remove(const QString &wavPath)
{
    // The WAV goes first: a record without its WAV is no take.
    if (!QFile::remove(wavPath)) {
        Log::dictation().error(QStringLiteral("A kept take could not be removed"));
        return false;
    }
    // The result is not checked, because a leftover record is never listed as a take.
    QFile::remove(recordPath(wavPath));
    return true;
}

// Goes on after a failure, so one stubborn file does not keep the rest; the result is true only if
// each listed take was removed, which includes an empty folder. A take being transcribed at that
// moment also loses its text, as finishOne finds its WAV gone.
bool KeptTakes::deleteAll()
{
    bool all = true;
    int deleted = 0;
    for (const QString &wavPath : takes()) {
        if (remove(wavPath))
            ++deleted;
        else
            all = false;
    }
    Log::dictation().info(QStringLiteral("Deleted %1 kept takes on the user's word").arg(deleted));
    emit changed();
    return all;
}

} // namespace ph::dictation

#include "moc_KeptTakes.cpp"
