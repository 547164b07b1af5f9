/*
 * Keeps a list of meetings in step with a folder of JSON files. The constructor reads the folder
 * once through load(), which parses on worker threads and merges the results on the calling
 * thread. Later changes go through save() or remove(), which work on the disk first and touch the
 * list only once that succeeded, so the list survives a failure unchanged. m_loadedFrom remembers
 * which file an id was read from and m_partial which ids were read with elements missing; both
 * guard the original files when a meeting is rewritten. The speaker-name methods edit a copy of a
 * listed meeting and pass it to save().
 */
#include "recorder/OrvoHistoryStore.h"

#include "platform/Folders.h"
#include "recorder/MeetingDate.h"
#include "recorder/SpeakerAttribution.h"
#include "recorder/StoreFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace ph::recorder {

namespace {
Q_LOGGING_CATEGORY(lcHistory, "com.Tarnwick.Mirel.recorder.OrvoHistoryStore", QtInfoMsg)
} // namespace

OrvoHistoryStore::OrvoHistoryStore(const std::optional<QString> &directory, QObject *parent)
    : QObject(parent)
    , m_dir(directory.value_or(storeDirectory(QStringLiteral("Meetings"))))
{
    // Comes before load(), which lists this folder.
    platform::Folders::ensurePrivateDirectory(m_dir);
    load();
}

OrvoHistoryStore &OrvoHistoryStore::shared()
{
    // Built on the first call, so that call also pays for reading the whole default folder.
    static OrvoHistoryStore store;
    return store;
}

QString OrvoHistoryStore::meetingFilePath(const QUuid &id) const
{
    return QDir(m_dir).filePath(uuidText(id) + QStringLiteral(".json"));
}

QString OrvoHistoryStore::audioFilePath(const QUuid &id) const
{
    return QDir(m_dir).filePath(uuidText(id) + QStringLiteral(".m4a"));
}

QString OrvoHistoryStore::analysisAudioFilePath(const QUuid &id) const
{
    return QDir(m_dir).filePath(uuidText(id) + QStringLiteral(".analysis.wav"));
}

namespace {

// One file's outcome: a meeting with its left-out count, or nothing.
struct ReadMeeting
{
    QFileInfo entry;
    std::optional<OrvoMeeting::Decoded> decoded;
    QString tooLarge; // why, when it is larger than any meeting file
    QString unreadable; // why else no meeting was read from it
};

// Never lets a decoding failure out: `decoded` is set only on success, otherwise the reason is in
// `tooLarge` or `unreadable`. load() treats the two differently, so they must stay apart.
ReadMeeting readMeetingFile(const QFileInfo &entry)
{
    const StoreFileRead read = readJsonFile(entry.filePath());
    if (read.tooLarge)
        return {entry, std::nullopt, read.error, {}};
    if (read.status != StoreFileRead::Status::Parsed)
        return {entry, std::nullopt, {}, read.error};
    // Valid JSON can still lack a required member; decode() then throws, and both handlers fall
    // through to the last return.
    try {
        return {entry, OrvoMeeting::decode(read.json), {}, {}};
    } catch (const wire::DecodeError &) {
    } catch (const Json::exception &) { }
    return {entry, std::nullopt, {}, QStringLiteral("not a meeting")}; // left as it is
}

// Reads the files on several threads (parsing dominates); results keep the
// listing order.
QList<ReadMeeting> readMeetingFiles(const QFileInfoList &entries)
{
    // Sized before any worker starts, so each one assigns to slots of its own and nothing is
    // appended or reallocated. The list must not be copied while they run: a shared list would
    // detach on write.
    QList<ReadMeeting> results(entries.size());
    // hardware_concurrency() may return 0 when the count is unknown; the clamp turns that into 1
    // and stops at 8.
    const qsizetype workers = std::clamp<qsizetype>(qsizetype(std::thread::hardware_concurrency()), 1, 8);
    // Rounded up so that no file is left over: 10 files on 8 workers give (10 + 7) / 8 = 2 per
    // share, hence 5 tasks. With no files the share is 0, but the loop below then never runs; with
    // at least one file it is 1 or more, so the loop advances.
    const qsizetype share = (entries.size() + workers - 1) / std::max<qsizetype>(workers, 1);
    std::vector<std::future<void>> running;
    for (qsizetype begin = 0; begin < entries.size(); begin += share) {
        const qsizetype end = std::min(entries.size(), begin + share);
        running.push_back(std::async(std::launch::async, [&entries, &results, begin, end] {
            for (qsizetype i = begin; i < end; ++i)
                results[i] = readMeetingFile(entries.at(i));
        }));
    }
    // get() waits and passes on an exception from the worker. Should one be thrown, `running` is
    // destroyed before `results`, and the futures of std::async block until their tasks end, so no
    // task outlives the list it writes to.
    for (auto &worker : running)
        worker.get();
    return results;
}

} // namespace

void OrvoHistoryStore::load()
{
    QFileInfoList entries;
    // Hidden and System add entries a plain listing skips, such as dot files and broken links. The
    // order by name settles which of two files with the same meeting is seen first.
    for (const QFileInfo &entry : QDir(m_dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        // suffix() is the part after the last dot, so the "<UUID>.json.orig" copies made by
        // keepOriginal() are not read as meetings.
        if (entry.suffix() == u"json")
            entries.append(entry);
    }
    QList<OrvoMeeting> loaded;
    for (ReadMeeting &read : readMeetingFiles(entries)) {
        if (!read.tooLarge.isEmpty()) {
            // Not read, and kept aside where a later save cannot replace it.
            const QString aside = setAsideUnreadable(read.entry.filePath());
            qCWarning(lcHistory).noquote() << "left out" << read.entry.fileName() << "-" << read.tooLarge << "; kept as"
                                           << (aside.isEmpty() ? read.entry.fileName() : QFileInfo(aside).fileName());
            m_leftOut.append({read.entry.filePath(), read.tooLarge, aside});
        } else if (!read.unreadable.isEmpty() && !QUuid::fromString(read.entry.completeBaseName()).isNull()) {
            // Named as a meeting file: a meeting the list would silently lack
            // (another file here is no meeting of ours and stays unsaid).
            qCWarning(lcHistory).noquote() << "left out" << read.entry.fileName() << "-" << read.unreadable;
            m_leftOut.append({read.entry.filePath(), read.unreadable, {}});
        }
        if (!read.decoded)
            continue;
        OrvoMeeting::Decoded &decoded = *read.decoded;
        const QFileInfo &entry = read.entry;
        const QUuid id = decoded.meeting.id;
        const bool canonical = entry.fileName() == uuidText(id) + QStringLiteral(".json");
        // Without a file named after the id, the first in name order stays: of "a.json" and
        // "b.json" with one id, "a.json" is listed. If "<UUID>.json" comes later, it replaces the
        // entry.
        if (m_loadedFrom.contains(id)) {
            // The same meeting under two names: the file named after it wins.
            if (!canonical)
                continue;
            loaded.removeIf([&id](const OrvoMeeting &meeting) { return meeting.id == id; });
            // The mark belonged to the file that just lost; the winner earns its own below if it
            // dropped elements.
            m_partial.remove(id);
        }
        if (decoded.dropped > 0) {
            qCWarning(lcHistory) << "left out" << decoded.dropped << "unreadable elements of" << entry.fileName();
            m_droppedAtLoad += decoded.dropped;
            // Makes the first save() copy the file aside, since writing the meeting back would
            // lose the elements left out here.
            m_partial.insert(id);
        }
        m_loadedFrom.insert(id, entry.filePath());
        loaded.append(std::move(decoded.meeting));
    }
    m_meetings = std::move(loaded);
    // Saves and removals shrink m_partial, so the count for loadNotice() is fixed here.
    m_partialAtLoad = m_partial.size();
    sortNewestFirst();
}

// Builds up to two sentences, one on files that gave no meeting and one on meetings read in part,
// and returns an empty string when neither applies. It describes the load and does not change with
// later saves.
QString OrvoHistoryStore::loadNotice() const
{
    QStringList told;
    if (m_leftOut.size() == 1) {
        const LeftOut &file = m_leftOut.first();
        // Each half fills in its own %1 before they are joined, so a "%1" inside the reason cannot
        // swallow the path.
        told.append(
            QStringLiteral("A meeting file could not be read (%1), so its meeting is not listed. ").arg(file.why)
            + (file.keptAs.isEmpty() ? QStringLiteral("It is left untouched at %1.").arg(file.file)
                                     : QStringLiteral("It is kept, untouched, as %1.").arg(file.keptAs)));
    } else if (m_leftOut.size() > 1) {
        told.append(QStringLiteral("%1 meeting files could not be read, so their meetings are not listed. They are "
                                   "kept, untouched, in %2.")
                        .arg(m_leftOut.size())
                        .arg(m_dir));
    }
    if (m_partialAtLoad > 0)
        told.append(QStringLiteral("Parts of %1 could not be read and are not shown; the files are kept as they were.")
                        .arg(m_partialAtLoad == 1 ? QStringLiteral("a meeting")
                                                  : QStringLiteral("%1 meetings").arg(m_partialAtLoad)));
    return told.join(u' ');
}

// Stable, so meetings with the same start keep their order; as save() prepends, the one saved last
// comes first among them.
void OrvoHistoryStore::sortNewestFirst()
{
    std::stable_sort(m_meetings.begin(), m_meetings.end(),
                     [](const OrvoMeeting &a, const OrvoMeeting &b) { return a.startedAt > b.startedAt; });
}

// Returns a copy, which stays valid when save() or remove() rebuilds the list.
std::optional<OrvoMeeting> OrvoHistoryStore::meeting(const QUuid &id) const
{
    for (const OrvoMeeting &meeting : m_meetings) {
        if (meeting.id == id)
            return meeting;
    }
    return std::nullopt;
}

// Inherits the order of m_meetings; a meeting without a company matches no key, not even an empty
// one.
QList<OrvoMeeting> OrvoHistoryStore::meetingsForCompany(const QString &companyKey) const
{
    QList<OrvoMeeting> found;
    for (const OrvoMeeting &meeting : m_meetings) {
        if (meeting.company && meeting.company->key == companyKey)
            found.append(meeting);
    }
    return found;
}

// Must run before the meeting file is written, because the original may be that very file. The
// copy is named after the id even when the meeting was read under another name.
void OrvoHistoryStore::keepOriginal(const QUuid &id)
{
    if (!m_partial.contains(id))
        return;
    const QString original = m_loadedFrom.value(id);
    const QString aside = meetingFilePath(id) + QStringLiteral(".orig");
    // An existing copy is never replaced: it may hold elements that the current file has already
    // lost.
    if (!QFile::exists(aside) && QFile::copy(original, aside))
        QFile::setPermissions(aside, QFile::ReadOwner | QFile::WriteOwner);
    m_partial.remove(id);
}

// Serialises, copies a partly read original aside, writes, and only then updates the bookkeeping
// and the list. An id already listed is replaced, a new one added.
bool OrvoHistoryStore::save(const OrvoMeeting &meeting)
{
    QByteArray bytes;
    try {
        // Done before anything on disk changes, so a record that cannot be serialised leaves every
        // file alone.
        bytes = meeting.toFileBytes();
    } catch (const Json::exception &) {
        return false;
    }
    keepOriginal(meeting.id);
    const QString path = meetingFilePath(meeting.id);
    m_lastWrite = writeStoreFileChecked(path, bytes);
    if (!m_lastWrite) {
        qCWarning(lcHistory).noquote() << "could not write" << QFileInfo(path).fileName() << "-" << m_lastWrite.error;
        return false;
    }
    // A meeting read under another name now has its own file; the old one
    // would list it twice at the next launch.
    const QString loadedFrom = m_loadedFrom.value(meeting.id);
    // Compared as files, not as strings: two spellings of one path must not delete the file just
    // written. The old file goes only after the new one was written.
    if (!loadedFrom.isEmpty() && QFileInfo(loadedFrom) != QFileInfo(path))
        QFile::remove(loadedFrom);
    m_loadedFrom.insert(meeting.id, path);

    // Drop and prepend serve both a new and a changed meeting; the sort then puts it in its place,
    // as its start may have changed.
    m_meetings.removeIf([&meeting](const OrvoMeeting &listed) { return listed.id == meeting.id; });
    m_meetings.prepend(meeting);
    sortNewestFirst();
    emit meetingsChanged();
    return true;
}

namespace {

// Removes the file when it is there; the reason when it stays.
std::optional<QString> removeFile(const QString &path)
{
    QFile file(path);
    // exists() follows links and is false for a broken one, so the link check lets that be removed
    // too. A file that is already gone counts as success, which lets remove() be repeated after a
    // partial failure.
    if (!QFileInfo(path).isSymLink() && !file.exists())
        return std::nullopt;
    if (file.remove())
        return std::nullopt;
    return QFileInfo(path).fileName() + QStringLiteral(": ") + file.errorString();
}

} // namespace

Expected<void, QString> OrvoHistoryStore::remove(const QUuid &id)
{
    const std::optional<OrvoMeeting> listed = meeting(id);
    // Audio first: a meeting whose audio went stays a whole meeting when its
    // own file then cannot be removed.
    QStringList paths;
    // Only a listed meeting can say which audio it names; for another id just the meeting file is
    // tried.
    if (listed) {
        paths.append(analysisAudioFilePath(id));
        if (const auto audio = namedAudioFilePath(*listed))
            paths.append(*audio);
        else if (listed->audioFileName)
            qCWarning(lcHistory) << "left alone the audio named outside the meetings folder:" << *listed->audioFileName;
    }
    paths.append(meetingFilePath(id));
    // A meeting read under another name and not saved since still has that file, which would bring
    // it back at the next load.
    if (const QString loadedFrom = m_loadedFrom.value(id); !loadedFrom.isEmpty() && !paths.contains(loadedFrom))
        paths.append(loadedFrom);
    for (const QString &path : std::as_const(paths)) {
        if (const auto failure = removeFile(path)) {
            qCWarning(lcHistory) << "could not remove" << *failure;
            // Stops at the first failure with the maps and the list untouched, so another call
            // builds the same paths again.
            return *failure;
        }
    }
    m_loadedFrom.remove(id);
    m_partial.remove(id);
    const auto removedCount = m_meetings.removeIf([&id](const OrvoMeeting &meeting) { return meeting.id == id; });
    if (removedCount > 0)
        emit meetingsChanged();
    // Emitted even when the id was not listed, whereas meetingsChanged() needs an entry to have
    // gone.
    emit removed(id);
    return {};
}

std::optional<QString> OrvoHistoryStore::namedAudioFilePath(const OrvoMeeting &meeting) const
{
    if (!meeting.audioFileName || meeting.audioFileName->trimmed().isEmpty())
        return std::nullopt;
    const QDir dir(m_dir);
    // cleanPath() resolves ".." in the text alone. In a folder "/m", the name "a/../b.m4a" becomes
    // "/m/b.m4a" and passes, while "../b.m4a" becomes "/b.m4a" and is refused, as is an absolute
    // name elsewhere.
    const QString path = QDir::cleanPath(dir.absoluteFilePath(*meeting.audioFileName));
    const QString folder = QDir::cleanPath(dir.absolutePath());
    // The slash keeps "/m2/b.m4a" from passing as inside "/m", and refuses the folder itself.
    if (!path.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    // A folder inside that is a link elsewhere leads out as well.
    const QString parent = QFileInfo(path).absolutePath();
    // canonicalFilePath() follows links and is empty for a path that does not exist, so a missing
    // folder or parent is refused. Only the parent is resolved: the file itself may be absent or a
    // link, which audioPath() checks and remove() copes with.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realParent = QFileInfo(parent).canonicalFilePath();
    if (realFolder.isEmpty() || (realParent != realFolder && !realParent.startsWith(realFolder + QLatin1Char('/'))))
        return std::nullopt;
    return path;
}

std::optional<QString> OrvoHistoryStore::audioPath(const OrvoMeeting &meeting) const
{
    // Only a plain file of its own: a link planted under its name is not
    // followed (it may lead anywhere).
    const auto path = namedAudioFilePath(meeting);
    if (!path || plainFileIn(*path, QFileInfo(*path).absolutePath()) != PlainFile::Plain)
        return std::nullopt;
    return path;
}

std::optional<QString> OrvoHistoryStore::attachAudio(const QString &sourcePath, const QUuid &id)
{
    const QString destination = audioFilePath(id);
    // A missing source ends here, before the earlier audio could be touched.
    if (!QFileInfo(sourcePath).isFile())
        return std::nullopt;
    platform::Folders::ensurePrivateDirectory(m_dir);
    // The source is often on another file system (a tmpfs): until every byte
    // of its copy reached the disk, it is the only copy and stays.
    if (!moveFileDurably(sourcePath, destination)) {
        qCWarning(lcHistory).noquote() << "could not copy the audio in for" << uuidText(id) << "- its source stays";
        return std::nullopt;
    }
    // Only the bare name is returned, fit for audioFileName; the list and the meeting file do not
    // change until the caller saves a meeting carrying it.
    return QFileInfo(destination).fileName();
}

// Asks the file system anew on each call. Meetings without usable audio add nothing, and the
// analysis audio is not counted.
qint64 OrvoHistoryStore::totalAudioBytes() const
{
    qint64 total = 0;
    for (const OrvoMeeting &meeting : m_meetings) {
        if (const auto path = audioPath(meeting))
            total += QFileInfo(*path).size();
    }
    return total;
}

// None means an unknown id or a failed save; in both cases the list is unchanged.
std::optional<OrvoMeeting> OrvoHistoryStore::setSpeakerName(const QUuid &id, const QString &speakerId,
                                                            const QString &name)
{
    const auto found = meeting(id);
    if (!found)
        return std::nullopt;
    const QString trimmed = name.trimmed();
    SpeakerNames names = found->speakerNames.value_or(SpeakerNames());
    if (trimmed.isEmpty())
        names.remove(speakerId);
    else
        names.insert(speakerId, trimmed);
    OrvoMeeting updated = *found;
    // Removing the last name stores no map at all, rather than an empty one.
    updated.speakerNames = names.isEmpty() ? std::nullopt : std::optional(names);
    updated = updated.normalized();
    if (!save(updated))
        return std::nullopt;
    return updated;
}

std::optional<OrvoMeeting> OrvoHistoryStore::applyResolvedSpeakerNames(const QUuid &id)
{
    const auto found = meeting(id);
    if (!found)
        return std::nullopt;
    const std::optional<QString> counterpart = found->company ? std::optional(found->company->name) : std::nullopt;
    const auto resolved = resolveSpeakerNames(found->lines, counterpart, found->speakerNames);
    // Nothing new to record, so neither a write nor a meetingsChanged() happens.
    if (resolved == found->speakerNames)
        return found;
    OrvoMeeting updated = *found;
    updated.speakerNames = resolved;
    updated = updated.normalized();
    if (!save(updated))
        return found;
    return updated;
}

} // namespace ph::recorder

#include "moc_OrvoHistoryStore.cpp"
