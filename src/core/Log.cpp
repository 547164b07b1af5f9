#include "core/Log.h"

#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstring>

namespace ph {

Q_LOGGING_CATEGORY(lcHotkey, "com.Tarnwick.Mirel.hotkey", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAudio, "com.Tarnwick.Mirel.capture", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDictation, "com.Tarnwick.Mirel.dictation", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "com.Tarnwick.Mirel.core.Network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcChat, "com.Tarnwick.Mirel.chat", QtInfoMsg)

namespace Log {

void Category::log(const QString &level, const QString &message) const
{
    // The message is streamed as an argument, never used as a format.
    if (level == QLatin1String("ERROR"))
        qCCritical(logger).noquote() << message;
    else if (level == QLatin1String("DEBUG"))
        qCDebug(logger).noquote() << message;
    else
        qCInfo(logger).noquote() << message;
    FileLog::shared().write(level, name, message);
}

const Category &hotkey()
{
    static const Category c {lcHotkey(), QStringLiteral("hotkey")};
    return c;
}
const Category &audio()
{
    static const Category c {lcAudio(), QStringLiteral("audio")};
    return c;
}
const Category &dictation()
{
    static const Category c {lcDictation(), QStringLiteral("dictation")};
    return c;
}
const Category &network()
{
    static const Category c {lcNetwork(), QStringLiteral("network")};
    return c;
}
const Category &chat()
{
    static const Category c {lcChat(), QStringLiteral("chat")};
    return c;
}

QString redact(QString text, const QString &secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("<REDACTED>"));
    return text;
}

namespace {

constexpr QLatin1String kCategoryPrefix {"com.Tarnwick.Mirel."};

bool endsSecret(QChar c)
{
    return c.isSpace() || c == u'&' || c == u'"' || c == u'\'' || c == u',' || c == u'#' || c == u'>' || c == u')';
}

// Masks the value that follows each (case-insensitive) occurrence of `marker`.
void maskAfter(QString &text, QLatin1String marker)
{
    static const QString mask = QStringLiteral("<REDACTED>");
    qsizetype from = 0;
    while ((from = text.indexOf(marker, from, Qt::CaseInsensitive)) != -1) {
        const qsizetype start = from + marker.size();
        qsizetype end = start;
        while (end < text.size() && !endsSecret(text.at(end)))
            ++end;
        if (end > start && QStringView(text).mid(start, end - start) != mask)
            text.replace(start, end - start, mask);
        from = start + mask.size();
    }
}

QtMessageHandler previousHandler = nullptr;

// The file log's level text of a Qt message type.
QString levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("DEBUG");
    case QtInfoMsg: return QStringLiteral("INFO");
    case QtWarningMsg: return QStringLiteral("WARN");
    case QtCriticalMsg: return QStringLiteral("ERROR");
    case QtFatalMsg: return QStringLiteral("FATAL");
    }
    return QStringLiteral("INFO");
}

QString fileCategoryName(const char *category)
{
    QString name = QString::fromLatin1(category ? category : "default");
    if (name.startsWith(kCategoryPrefix))
        name.remove(0, kCategoryPrefix.size());
    return name;
}

bool isSharedCategory(const char *category)
{
    if (!category)
        return false;
    for (const Category *shared : {&hotkey(), &audio(), &dictation(), &network(), &chat()}) {
        if (std::strcmp(shared->logger.categoryName(), category) == 0)
            return true;
    }
    return false;
}

// Whether the file log is there to be written: from the handler's
// installation until it is destroyed at exit.
std::atomic<bool> fileLogOpen {false};

// Qt reports a picture that a server does not have as a QML warning. For the
// logo, favicon and calendar-logo services that is an ordinary answer (the
// views draw their letter tiles instead), so it is kept in the file log as
// information and not shown in the terminal as a fault.
bool isMissingPicture(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg && message.contains(QLatin1String("QML QQuickImage: Error transferring "))
        && message.endsWith(QLatin1String(" - server replied: Not Found"));
}

void filteredHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString masked = maskTokens(message);
    const bool missingPicture = isMissingPicture(type, masked);
    // A message logged while a message is being written (the file log's own
    // folder creation, say) goes to the terminal only.
    static thread_local bool writing = false;
    if (fileLogOpen.load(std::memory_order_acquire) && !writing) {
        writing = true;
        // The five shared categories write their own lines (debug ones too).
        if (!isSharedCategory(context.category))
            FileLog::shared().write(missingPicture ? QStringLiteral("INFO") : levelOf(type),
                                    fileCategoryName(context.category), masked);
        writing = false;
    }
    if (previousHandler && !missingPicture)
        previousHandler(type, context, masked);
}

} // namespace

QString maskTokens(QString text)
{
    maskAfter(text, QLatin1String("token="));
    maskAfter(text, QLatin1String("Bearer "));
    return text;
}

void installMessageHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The file log exists from the start, so the README's file is there
        // even when nothing else has been logged yet.
        FileLog &file = FileLog::shared();
        file.write(QStringLiteral("INFO"), QStringLiteral("app"),
                   QStringLiteral("Started (pid %1)").arg(QCoreApplication::applicationPid()));
        fileLogOpen.store(true, std::memory_order_release);
        previousHandler = qInstallMessageHandler(filteredHandler);
    });
}

} // namespace Log

namespace {
std::atomic<FileLog *> sharedFileLog {nullptr};
} // namespace

FileLog &FileLog::shared()
{
    static FileLog instance(platform::Folders::logs() + QStringLiteral("/Mirel"));
    sharedFileLog.store(&instance, std::memory_order_release);
    return instance;
}

FileLog::FileLog(const QString &directory, qint64 maxBytes)
    : m_directory(directory)
    , m_maxBytes(maxBytes)
{
    platform::Folders::ensurePrivateDirectory(m_directory);
    m_thread = std::thread([this] { run(); });
}

FileLog::~FileLog()
{
    // Messages of the last exit handlers reach the terminal only.
    if (this == sharedFileLog.load(std::memory_order_acquire))
        Log::fileLogOpen.store(false, std::memory_order_release);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

QString FileLog::filePath() const
{
    return m_directory + QStringLiteral("/Mirel.log");
}

QString FileLog::oldFilePath() const
{
    return m_directory + QStringLiteral("/Mirel.old.log");
}

void FileLog::write(const QString &level, const QString &category, const QString &message)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    QByteArray line
        = (stamp + QStringLiteral(" [") + level + QStringLiteral("] [") + category + QStringLiteral("] ") + message)
              .toUtf8();
    line.append('\n');
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(line));
    }
    m_wake.notify_one();
}

void FileLog::flush()
{
    std::unique_lock lock(m_mutex);
    m_drained.wait(lock, [this] { return m_pending.empty() && !m_busy; });
}

void FileLog::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        while (!m_pending.empty()) {
            QByteArray line = std::move(m_pending.front());
            m_pending.pop_front();
            m_busy = true;
            lock.unlock();
            append(line);
            lock.lock();
            m_busy = false;
        }
        m_drained.notify_all();
        if (m_stopping)
            return;
    }
}

bool FileLog::rotateIfNeeded()
{
    const QFileInfo info(filePath());
    if (!info.exists() || info.size() <= m_maxBytes)
        return true;
    QFile::remove(oldFilePath());
    return QFile::rename(filePath(), oldFilePath());
}

void FileLog::append(const QByteArray &line)
{
    // A file that could not be rotated is left as it is: the line stays in the
    // system log only, so the file never grows past the cap by more than a line.
    if (!rotateIfNeeded())
        return;
    if (!QFileInfo::exists(m_directory))
        platform::Folders::ensurePrivateDirectory(m_directory);
    QFile file(filePath());
    // Append mode creates a missing file and never truncates an existing one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    if (file.size() == 0)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(line);
}

} // namespace ph
