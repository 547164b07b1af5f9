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

// What reading a store's JSON file found.
struct StoreFileRead
{
    enum class Status { Missing, Unreadable, Parsed };
    Status status = Status::Missing;
    Json json;
};
StoreFileRead readJsonFile(const QString &path);

// Renames the file to "<name>.unreadable-<UTC time>" beside it, so that a
// save does not destroy what could not be read. Returns the new path, or an
// empty text when the rename failed.
QString setAsideUnreadable(const QString &path);

// What writing a store file came to (platform::Folders::FileWrite).
using StoreWrite = platform::Folders::FileWrite;

// Writes the file through platform::Folders::writePrivateFileChecked:
// private, atomic, flushed, committed and read back; on any failure the
// earlier file stays as it was.
StoreWrite writeStoreFileChecked(const QString &path, const QByteArray &data);
bool writeStoreFile(const QString &path, const QByteArray &data);

// Whether `path` lies inside `folder` (after resolving links in both, so a
// link inside the folder that leads out does not count). A path that does not
// exist yet is judged by its parent folder.
bool isInsideFolder(const QString &path, const QString &folder);

} // namespace ph::recorder
