/*
 * Turns a line-based text script into timed JSON frames and replays them over a web socket.
 * parse() does the reading and checking; load() feeds it a file's bytes, and named() maps a base
 * name to a resource path for load(). preparedFor() returns an adjusted copy, and play() hands
 * each frame to its own timer, so it returns before the playback is over.
 */
#include "devserver/FrameScript.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include <cmath>

namespace ph::devserver {

Expected<FrameScript, QString> FrameScript::parse(const QByteArray &text)
{
    const auto fail = [](int line, const QString &why) {
        return Expected<FrameScript, QString>(QStringLiteral("line %1: %2").arg(line).arg(why));
    };
    FrameScript script;
    std::chrono::milliseconds last {0};
    int lineNumber = 0;
    for (const QByteArray &rawLine : text.split('\n')) {
        ++lineNumber;
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith("==")) {
            const QString name = QString::fromUtf8(line.mid(2).trimmed());
            if (name.isEmpty())
                return fail(lineNumber, QStringLiteral("a checkpoint needs a name"));
            if (script.checkpoint(name) >= 0)
                return fail(lineNumber, QStringLiteral("checkpoint \"%1\" is named twice").arg(name));
            // Stores how many frames precede the marker, so one above the first frame has 0, which
            // is why the duplicate test accepts 0 as found.
            script.m_checkpoints.append({name, int(script.m_frames.size())});
            continue;
        }
        if (line.startsWith("title ")) {
            script.m_title = QString::fromUtf8(line.mid(6).trimmed());
            continue;
        }
        const qsizetype space = line.indexOf(' ');
        bool ok = false;
        const double seconds = space > 0 ? line.left(space).toDouble(&ok) : 0;
        if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 24 * 3600)
            return fail(lineNumber, QStringLiteral("expected a time in seconds, then a JSON frame"));
        // Times are compared after rounding to milliseconds: 1.25 becomes 1250. Equal times pass,
        // so several frames may share one moment.
        const auto at = std::chrono::milliseconds(std::llround(seconds * 1000));
        if (at < last)
            return fail(lineNumber, QStringLiteral("the time goes backwards"));
        const QByteArray json = line.mid(space + 1).trimmed();
        QJsonParseError parseError;
        if (!QJsonDocument::fromJson(json, &parseError).isObject())
            return fail(lineNumber, QStringLiteral("the frame is not one JSON object"));
        last = at;
        script.m_frames.append({at, json, lineNumber});
    }
    return script;
}

Expected<FrameScript, QString> FrameScript::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    auto script = parse(file.readAll());
    if (!script)
        return QStringLiteral("%1: %2").arg(path, script.error());
    return script;
}

QString FrameScript::scriptsDirectory()
{
    return QStringLiteral(":/devserver/scripts");
}

Expected<FrameScript, QString> FrameScript::named(const QString &name)
{
    return load(QDir(scriptsDirectory()).filePath(name + QStringLiteral(".frames")));
}

int FrameScript::checkpoint(const QString &name) const
{
    for (const Checkpoint &c : m_checkpoints) {
        if (c.name == name)
            return c.frameCount;
    }
    return -1;
}

FrameScript FrameScript::preparedFor(const QDateTime &callStart) const
{
    FrameScript script = *this;
    const QString preparedAt = callStart.toUTC().addSecs(-5 * 60).toString(Qt::ISODate);
    for (Frame &frame : script.m_frames) {
        // A cheap byte search spares most frames the parse. The text may also sit in a nested
        // object or a string, so the top-level key is checked again below.
        if (!frame.json.contains("\"prepared_at\""))
            continue;
        QJsonObject object = QJsonDocument::fromJson(frame.json).object();
        if (!object.contains(QLatin1String("prepared_at")))
            continue;
        object.insert(QLatin1String("prepared_at"), preparedAt);
        // Only a changed frame is written anew, which may alter its spacing and key order.
        frame.json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    return script;
}

void FrameScript::play(QWebSocket *socket, double speed) const
{
    // A zero or negative speed plays at the written pace. At speed 2 a frame at 5000 ms is sent
    // after 2500 ms.
    const double scale = speed > 0 ? 1.0 / speed : 1.0;
    const QPointer<QWebSocket> target(socket);
    for (const Frame &frame : m_frames) {
        const auto delay = std::chrono::milliseconds(std::llround(double(frame.at.count()) * scale));
        // The lambda holds its own copy of the JSON, so the script may be destroyed during
        // playback. With the socket as context, its destruction cancels the timers; after a mere
        // close they still fire but send nothing.
        QTimer::singleShot(delay, socket, [target, json = frame.json] {
            if (target && target->isValid())
                target->sendTextMessage(QString::fromUtf8(json));
        });
    }
}

} // namespace ph::devserver
