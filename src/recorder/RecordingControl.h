#pragma once

#include <QObject>
#include <QString>

namespace ph::recorder {

// The side of the on-device recording that starts and stops it: what the
// auto-start controller and the shell drive. `OrvoTranscriptionCoordinator`
// is the one in the app; tests drive a double.
class RecordingControl : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A session is capturing (or a feed file is being run).
    virtual bool isRunning() const = 0;
    // Whether the user may record now (signed in and onboarded); true when
    // the shell installed no gate.
    virtual bool recordAllowed() const = 0;

    // The application that carries the meeting of the next recording (the
    // recording keeps it); forgotten when a recording ends.
    virtual void setSessionApp(const QString &app) = 0;
    // Starts a session; with `awaitSpeech` it records only once speech is heard.
    virtual void start(bool awaitSpeech) = 0;
    // Ends the running session; nothing when none runs.
    virtual void stop() = 0;
    // Loads and warms a recognizer ahead of the first start.
    virtual void prewarm() = 0;

signals:
    void isRunningChanged();
    // A session ended: stopped by anyone, or ended by itself.
    void sessionEnded();
};

} // namespace ph::recorder
