/*
 * Keeps the dictation history as one JSON array that is read and rewritten whole. append() goes
 * through load() and save(), and both first run migrate(), which brings over a history still held
 * in the settings. Decoding is tolerant per element, while content that is no array at all counts
 * as unreadable and is treated separately. Both load() and save() replace the application name by
 * its identifier.
 */
#include "dictation/TranscriptHistory.h"

#include "core/JsonRecord.h"
#include "core/Log.h"
#include "dictation/PreferencesStore.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cmath>

namespace ph::dictation {
namespace {

// Seconds since 2001-01-01 00:00:00 UTC, the stored form of a date.
const QDateTime &referenceDate()
{
    // Fixed in UTC, so stored numbers do not shift with the computer's time zone.
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

struct DateCodec
{
    static QDateTime read(const Json &value, const char *key)
    {
        // The range check comes before the conversion to an integer: 1e11 seconds is 1e14
        // milliseconds, well within qint64, while an infinite or huge value would not convert. A
        // stored 1.5 becomes 1500 ms after the reference date, and rounding absorbs the small
        // error of a decimal fraction held as a double.
        const double seconds = wire::read<double>(value, key);
        if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
            wire::fail(key, "seconds since 2001");
        return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
    }
    static Json write(const QDateTime &date) { return double(referenceDate().msecsTo(date)) / 1000.0; }
};

using Entry = TranscriptHistory::Entry;

// The key strings are the stored format, used for reading and writing alike; renaming one would
// leave existing entries undecoded under the old key.
constexpr std::tuple transcriptHistoryEntryFields {
    wire::fieldAs<UuidCodec>("id", &Entry::id), wire::fieldAs<DateCodec>("date", &Entry::date),
    wire::field("text", &Entry::text),          wire::field("bundleIdentifier", &Entry::bundleIdentifier),
    wire::field("appName", &Entry::appName),
};

struct Parsed
{
    QList<Entry> entries;
    qint64 dropped = 0;
    bool readable = true;
};

Parsed parse(const QByteArray &bytes)
{
    // The readable flag tells an unusable file from an empty history: "[]" gives no entries but is
    // readable, whereas an object or broken JSON is not.
    const std::optional<Json> parsed = json::parse(bytes);
    if (!parsed || !parsed->is_array())
        return {{}, 0, false};
    const wire::DecodedList<Entry> list = wire::readEach<Entry>(*parsed);
    return {list.items, list.dropped, true};
}

QByteArray encodeHistory(const QList<Entry> &entries)
{
    Json array = Json::array();
    for (const Entry &entry : entries)
        array.push_back(entry.toJson());
    return json::dump(array);
}

QString asideName(const QString &path)
{
    return path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// The entry as the history holds it: the application named by its class,
// never by a window's title (which may carry a document's name or path, and
// which older versions stored).
Entry withoutTitle(Entry entry)
{
    // Without an identifier the name is dropped, not kept, because it could be a title. Applying
    // this twice changes nothing, so load() followed by save() is harmless.
    entry.appName
        = entry.bundleIdentifier && !entry.bundleIdentifier->isEmpty() ? entry.bundleIdentifier : std::nullopt;
    return entry;
}

} // namespace

Entry Entry::make(const QString &text, const std::optional<QString> &bundleIdentifier,
                  const std::optional<QString> &appName, const QDateTime &date)
{
    // Only the id is created here; the date is the one the caller passes.
    return Entry {QUuid::createUuid(), date, text, bundleIdentifier, appName};
}

Entry Entry::fromJson(const Json &value)
{
    return wire::decodeFields<Entry>(value, "history entry", transcriptHistoryEntryFields);
}

Json Entry::toJson() const
{
    return wire::encodeFields(*this, transcriptHistoryEntryFields);
}

TranscriptHistory::TranscriptHistory(platform::UserDefaults *defaults, QString path)
    : m_defaults(defaults)
    , m_path(path.isEmpty() ? defaultPath() : std::move(path))
{ }

QString TranscriptHistory::defaultPath()
{
    return platform::Folders::appData() + QStringLiteral("/Dictation/history.json");
}

void TranscriptHistory::migrate()
{
    if (m_migrated)
        return;
    // Set before the work, so this object makes a single attempt even when the move fails; the
    // setting then stays for a later instance to try.
    m_migrated = true;
    if (!m_defaults)
        return;
    const QString key = QString::fromLatin1(Keys::TranscriptHistory);
    if (!m_defaults->contains(key))
        return;
    const QVariant stored = m_defaults->object(key);
    // A value of any other type leaves the bytes empty.
    QByteArray bytes;
    if (stored.typeId() == QMetaType::QByteArray)
        bytes = stored.toByteArray();
    else if (stored.typeId() == QMetaType::QString)
        bytes = stored.toString().toUtf8();

    // The setting is removed further down only if this becomes true, so a failed write leaves the
    // old copy in place.
    bool moved = false;
    if (QFileInfo::exists(m_path)) {
        // The file is already the history: the setting is only a leftover.
        moved = true;
    } else if (const Parsed parsed = parse(bytes); parsed.readable) {
        moved = platform::Folders::writePrivateFile(m_path, encodeHistory(parsed.entries.mid(0, kLimit)));
    } else {
        // Kept aside, never lost, and out of the settings file.
        moved = bytes.isEmpty() || platform::Folders::writePrivateFile(asideName(m_path), bytes);
    }
    if (moved) {
        m_defaults->remove(key);
        Log::dictation().info(QStringLiteral("Transcript history moved out of the settings"));
    } else {
        Log::dictation().error(QStringLiteral("Transcript history could not be moved out of the settings"));
    }
}

QList<Entry> TranscriptHistory::load()
{
    // Runs before the file is looked at, since the move may be what creates it.
    migrate();
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const Parsed parsed = parse(file.readAll());
    // Left-out elements are counted in the log and never reach the caller, so an append(), which
    // saves what load() returned, writes the file without them.
    if (parsed.dropped > 0)
        Log::dictation().info(QStringLiteral("Transcript history: %1 entries left out").arg(parsed.dropped));
    QList<Entry> entries;
    for (const Entry &entry : parsed.entries)
        entries.append(withoutTitle(entry));
    return entries;
}

bool TranscriptHistory::save(const QList<Entry> &entries)
{
    migrate();
    // A file that cannot be read at all is kept aside before it is replaced.
    QFile file(m_path);
    // The check has to come before the write below, which replaces the content. An empty file
    // holds nothing worth keeping and is not renamed.
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        if (!parse(bytes).readable && !bytes.isEmpty())
            QFile::rename(m_path, asideName(m_path));
    }
    // The cut keeps the front of the list, so callers must pass the newest entry first; of 120
    // entries the last 20 are dropped.
    QList<Entry> kept;
    for (const Entry &entry : entries.mid(0, kLimit))
        kept.append(withoutTitle(entry));
    return platform::Folders::writePrivateFile(m_path, encodeHistory(kept));
}

bool TranscriptHistory::append(const Entry &entry)
{
    QList<Entry> entries = load();
    // Prepending keeps the newest first, so cutting the tail removes the oldest: a full list of
    // 100 grows to 101 and loses its last.
    entries.prepend(entry);
    if (entries.size() > kLimit)
        entries.resize(kLimit);
    return save(entries);
}

} // namespace ph::dictation
