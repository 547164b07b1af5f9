#pragma once

// Where the recorder's stores keep their files, and the file steps they
// share: reading a JSON file, setting an unreadable one aside before it is
// replaced, and private atomic writes.

#include "core/Json.h"
#include "platform/Folders.h"

#include <QString>

#include <optional>

namespace ph::recorder {

// The store root's component folder ("Meetings", "Decisions", "Memory",
// "WorkMemory") under the application's data folder. In developer builds a
// non-empty "PH_UITEST_STORE_ROOT" names another root. Creates nothing.
QString storeDirectory(const QString &component);
// The root named by "PH_UITEST_STORE_ROOT" (developer builds only), or none.
std::optional<QString> uiTestStoreRoot();

// Where a recording's audio is written while it runs and until its meeting
// is stored: "Parleyhound/working-audio" under the state folder, a folder
// only the user can open (the coordinator makes it 0700 and its files 0600).
// Files left there by a recording that never reached a meeting are recovered
// or removed at the next start (OrvoPostRecording).
QString workingAudioDirectory();

// The largest store file read back: far above what a day of recording
// makes (some 20,000 lines, a few MB).
constexpr qint64 kLargestStoreFile = qint64(64) * 1024 * 1024;

// What reading a store's JSON file found. The file is opened without
// following a link; a link, anything but a plain file and a file larger than
// `largest` are Unreadable, with `error` saying why. The file's bytes are let
// go once parsed.
struct StoreFileRead
{
    enum class Status { Missing, Unreadable, Parsed };
    Status status = Status::Missing;
    Json json;
    QString error; // Unreadable: why
    bool tooLarge = false;
};
StoreFileRead readJsonFile(const QString &path, qint64 largest = kLargestStoreFile);

// Renames the file (a link itself, never where it leads) to
// "<name>.unreadable-<UTC time>" beside it, so that a save does not destroy
// what could not be read. Returns the new path, or an empty text when the
// rename failed.
QString setAsideUnreadable(const QString &path);

// What lies at a path a record names, seen without following a link.
enum class PlainFile {
    Missing, // nothing there
    Plain, // a plain file with this one name, directly in the folder asked about
    Refused, // a link, a folder, a device, a file with other names, or not in that folder
};
PlainFile plainFileIn(const QString &path, const QString &folder);

// What writing a store file came to (platform::Folders::FileWrite).
using StoreWrite = platform::Folders::FileWrite;

// Writes the file through platform::Folders::writePrivateFileChecked:
// private, atomic, flushed, committed and read back; on any failure the
// earlier file stays as it was. A link (or anything but a plain file) in the
// file's place is refused, never written through.
StoreWrite writeStoreFileChecked(const QString &path, const QByteArray &data);
// The same for a file only the application writes (a record named by its
// own id): a link or anything else that stands in its place is set aside
// (renamed beside it, never followed) and the file written afresh.
StoreWrite writeOwnStoreFile(const QString &path, const QByteArray &data);
bool writeStoreFile(const QString &path, const QByteArray &data);

// Flushes a file's data (or a folder's entries) to the disk; false when that
// failed.
bool syncToDisk(const QString &path);
// Puts a finished file written beside `destination` (`partial`) in its place:
// flushed, made private, renamed over it in one step and the folder's entry
// flushed. False when a step failed: `partial` is removed and the
// destination stays as it was (or, when only the folder's flush failed,
// already replaced).
bool commitPartial(const QString &partial, const QString &destination);
// Moves `source` to `destination` with no moment where neither holds the
// whole file: renamed when both lie on one file system, else copied beside
// the destination (".<name>.part"), checked for its size and committed, and
// only then the source removed. False when it failed: the source stays.
bool moveFileDurably(const QString &source, const QString &destination);

// Whether `path` lies inside `folder` (after resolving links in both, so a
// link inside the folder that leads out does not count). A path that does not
// exist yet is judged by its parent folder.
bool isInsideFolder(const QString &path, const QString &folder);

} // namespace ph::recorder
