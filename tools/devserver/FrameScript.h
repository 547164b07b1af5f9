#pragma once

// Recorded live-coach server frames in a readable text format, for the
// development backend, the tests and the benchmarks.
//
//   # A comment line.
//   title A normal discovery call
//   0.0   {"type":"session_ready","session_uuid":"s-1"}
//   1.25  {"type":"guidance_delta","delta":"Ask about "}
//   == draft-started
//
// A frame line is a time in seconds since the script started (never earlier
// than the line before) and one JSON object on the same line, sent as it is
// written. "== <name>" marks a checkpoint: the point after every frame above
// it. Blank lines and lines starting with "#" are skipped.

#include "core/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QWebSocket;

namespace ph::devserver {

class FrameScript
{
public:
    struct Frame
    {
        std::chrono::milliseconds at {0};
        QByteArray json;
        int line = 0;
    };
    struct Checkpoint
    {
        QString name;
        int frameCount = 0; // frames before it
    };

    // The script, or why it is malformed (naming the line) or unreadable.
    static Expected<FrameScript, QString> parse(const QByteArray &text);
    static Expected<FrameScript, QString> load(const QString &path);
    // The folder of the scripts that come with the devserver (built in as
    // resources from tools/devserver/scripts).
    static QString scriptsDirectory();
    // A script of that folder by its base name ("normal-call").
    static Expected<FrameScript, QString> named(const QString &name);

    const QString &title() const { return m_title; }
    const QList<Frame> &frames() const { return m_frames; }
    const QList<Checkpoint> &checkpoints() const { return m_checkpoints; }
    // Frames before the checkpoint; -1 when the script has none of that name.
    int checkpoint(const QString &name) const;

    // The script as a call starting at `callStart` plays it: a pre-call pack
    // ("prepared_at") was prepared five minutes before the call, whatever day
    // the script was written on. Other frames stay as they are written.
    FrameScript preparedFor(const QDateTime &callStart) const;

    // Sends every frame on `socket` as a text message at its time (scaled by
    // `speed`: 2 plays twice as fast). The socket owns the playback; closing
    // it stops it.
    void play(QWebSocket *socket, double speed = 1.0) const;

private:
    QString m_title;
    QList<Frame> m_frames;
    QList<Checkpoint> m_checkpoints;
};

} // namespace ph::devserver
