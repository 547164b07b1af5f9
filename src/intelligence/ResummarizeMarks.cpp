/*
 * Keeps an ordered list of meeting ids without duplicates in memory and mirrors it to a JSON file.
 * Construction loads the list; marking and unmarking change memory first, announce the change,
 * then rewrite the whole file through `save`. The serials live in memory only, so ids loaded from
 * the file start at serial 0.
 */
#include "intelligence/ResummarizeMarks.h"

#include "core/Json.h"
#include "platform/Folders.h"
#include "recorder/StoreFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>

namespace ph::intelligence {

Q_LOGGING_CATEGORY(lcMarks, "com.Tarnwick.Mirel.intelligence.ResummarizeMarks", QtInfoMsg)

namespace {

// A list of meeting ids: far under this, unless the file is damaged.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

} // namespace

ResummarizeMarks::ResummarizeMarks(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // An oversized file is not parsed at all; it ends like malformed JSON, with a warning and an
    // empty list.
    const std::optional<Json> parsed
        = file.size() <= kMaxFileBytes ? json::parse(file.read(kMaxFileBytes)) : std::nullopt;
    const Json value = parsed.value_or(Json());
    if (!value.is_object() || !value.contains("meetings") || !value["meetings"].is_array()) {
        qCWarning(lcMarks, "The list of meetings awaiting a new summary could not be read");
        return;
    }
    for (const Json &entry : value["meetings"]) {
        if (!entry.is_string())
            continue;
        // Text that is no valid id parses to a null QUuid, so one bad entry is skipped without
        // losing the rest.
        const QUuid id(QString::fromStdString(entry.get<std::string>()));
        if (!id.isNull() && !m_ids.contains(id))
            m_ids.append(id);
    }
}

bool ResummarizeMarks::mark(const QUuid &id)
{
    if (id.isNull())
        return true;
    // Counted even for an id already listed, so that a running pass can notice the repeated mark.
    // Serials are not stored, so that case needs no write.
    ++m_serials[id];
    if (m_ids.contains(id))
        return true;
    m_ids.append(id);
    emit marksChanged();
    return save();
}

bool ResummarizeMarks::unmark(const QUuid &id)
{
    if (!m_ids.removeOne(id))
        return true;
    emit marksChanged();
    return save();
}

bool ResummarizeMarks::save()
{
    Json list = Json::array();
    for (const QUuid &id : m_ids)
        list.push_back(id.toString(QUuid::WithoutBraces).toUpper().toStdString());
    if (!platform::Folders::writePrivateFile(m_path, QByteArray::fromStdString(Json {{"meetings", list}}.dump(2)))) {
        qCWarning(lcMarks, "The list of meetings awaiting a new summary could not be written");
        return false;
    }
    return true;
}

ResummarizeMarks &ResummarizeMarks::shared()
{
    // The application object owns the instance and deletes it; the QPointer then turns null
    // instead of dangling.
    static QPointer<ResummarizeMarks> marks;
    if (!marks) {
        marks = new ResummarizeMarks(QDir(recorder::storeDirectory(QStringLiteral("Summaries")))
                                         .filePath(QStringLiteral("resummarize-pending.json")),
                                     QCoreApplication::instance());
    }
    return *marks;
}

} // namespace ph::intelligence

#include "moc_ResummarizeMarks.cpp"
