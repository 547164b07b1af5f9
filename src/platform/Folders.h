#pragma once

#include <QByteArray>
#include <QString>

// Where the application keeps its files on a freedesktop system.
//
//   application support  -> $XDG_DATA_HOME   (~/.local/share)
//   logs                 -> $XDG_STATE_HOME  (~/.local/state)
//   caches               -> $XDG_CACHE_HOME  (~/.cache)
//   configuration        -> $XDG_CONFIG_HOME (~/.config)
//   temporary files      -> QDir::tempPath()
//
// The variables are read on every call, so tests point them at temporary
// folders. Relative values are ignored, as the XDG base-directory rules say.
namespace ph::platform::Folders {

QString applicationSupport();
QString logs();
QString caches();
QString configuration();
QString temporary();

// The application's own folder under application support: "Parleyhound".
QString appData();

// Creates `path` and any missing parents, each created folder 0700 from the
// start; `path` itself ends up 0700 even when it existed. Folders that
// existed before (the XDG base folders, the home folder) keep their mode.
bool ensurePrivateDirectory(const QString &path);

// The session's runtime folder ($XDG_RUNTIME_DIR). A session without a
// desktop login has none; then a private folder of our own in the temporary
// folder ("runtime-<uid>", 0700, owned by this user and not a link) is made
// and named in the environment, before anything asks for it. Returns the
// folder the session uses, or an empty string when neither is usable (the
// variable stays unset). `madeHere` says whether it was made here.
QString ensureRuntimeFolder(bool *madeHere = nullptr);

// What writing a file came to: written, flushed, committed and read back
// whole, or why not (and whether the disk was full).
struct FileWrite
{
    bool written = false;
    bool diskFull = false;
    QString error;
    explicit operator bool() const { return written; }
};

// Writes `data` to `path` privately (0600, missing folders 0700) and
// atomically: a temporary file beside it is written unbuffered, flushed,
// synced and renamed over it, and the result read back. On any failure the
// earlier file stays as it was.
FileWrite writePrivateFileChecked(const QString &path, const QByteArray &data);
// The same, when only whether it was stored matters.
bool writePrivateFile(const QString &path, const QByteArray &data);

} // namespace ph::platform::Folders
