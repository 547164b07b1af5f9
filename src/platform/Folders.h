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

// Writes `data` to `path` atomically (temporary file, then rename) with mode
// 0600, creating the parent folder 0700 when missing.
bool writePrivateFile(const QString &path, const QByteArray &data);

} // namespace ph::platform::Folders
