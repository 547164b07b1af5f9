#pragma once

// The most recent dictated texts, each with the time it was inserted and the
// application it was meant for: at most the newest 100, newest first, in the
// private file "Dictation/history.json" under the application's data folder
// (mode 0600, written whole through Folders::writePrivateFile). The history
// kept in the settings by older versions ("transcript.history") moves into
// the file once and leaves the settings.
//
// Stored form: a compact JSON array of objects with "id" (upper-case UUID),
// "date" (seconds since 2001-01-01 UTC), "text", and "bundleIdentifier" and
// "appName" when known. "appName" is the application's name as its window
// class gives it, never a window's title (a title may name a document or its
// path): entries are written, and read back, with their class as their name. Elements that do not decode are left out;
// a file that cannot be read at all is kept aside ("history.json.unreadable-<time>") before the next append rewrites
// it.
//
// Nothing here logs a text. Main thread only.

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ph::platform {
class UserDefaults;
}

namespace ph::dictation {

class TranscriptHistory
{
public:
    static constexpr int kLimit = 100;

    struct Entry
    {
        QUuid id;
        QDateTime date;
        QString text;
        std::optional<QString> bundleIdentifier; // the application's desktop id
        // What the caller knows the application by (a window's title, at
        // times); the history file holds the class (bundleIdentifier) instead.
        std::optional<QString> appName;

        friend bool operator==(const Entry &a, const Entry &b)
        {
            return a.id == b.id && a.date == b.date && a.text == b.text && a.bundleIdentifier == b.bundleIdentifier
                && a.appName == b.appName;
        }

        // A new entry dated now.
        static Entry make(const QString &text, const std::optional<QString> &bundleIdentifier,
                          const std::optional<QString> &appName, const QDateTime &date);
        static Entry fromJson(const Json &value);
        Json toJson() const;
    };

    // `path`: the history file; defaultPath() unless given. `defaults`: where
    // an older version kept the history (moved on first use), none to skip.
    explicit TranscriptHistory(platform::UserDefaults *defaults, QString path = {});

    static QString defaultPath();
    const QString &path() const { return m_path; }

    QList<Entry> load();
    bool save(const QList<Entry> &entries);
    // Adds the entry as the newest and drops what passes the limit.
    bool append(const Entry &entry);

private:
    void migrate();

    platform::UserDefaults *m_defaults;
    QString m_path;
    bool m_migrated = false;
};

} // namespace ph::dictation
