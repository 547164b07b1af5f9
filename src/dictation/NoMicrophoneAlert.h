#pragma once

// The alert a dictation start shows when there is no microphone: "No
// microphone found", what to connect, and two buttons. "Open Sound Settings"
// starts the desktop's sound settings (the first of the desktop's own, GNOME's
// and the PulseAudio mixer that is installed) and closes the alert; when none
// is installed the alert says so and stays. "OK" closes it. A window of its
// own brought to the front; a second refusal while it is up raises it again.
// Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QQuickView;

namespace ph::dictation {

class NoMicrophoneAlert : public QObject
{
    Q_OBJECT
public:
    struct Command
    {
        QString program;
        QStringList arguments;
        bool operator==(const Command &) const = default;
    };

    struct Dependencies
    {
        // Starts a program on its own; false when it could not be started.
        // QProcess::startDetached when empty.
        std::function<bool(const Command &command)> launch;
        // The desktop's names as $XDG_CURRENT_DESKTOP gives them
        // ("ubuntu:GNOME"); read from the environment when none.
        std::optional<QString> desktop;
    };

    explicit NoMicrophoneAlert(QObject *parent = nullptr);
    explicit NoMicrophoneAlert(Dependencies dependencies, QObject *parent = nullptr);
    ~NoMicrophoneAlert() override;

    void show();
    void close();
    bool isShown() const;
    // The window, once shown.
    QQuickView *window() const { return m_view.get(); }

    // "Open Sound Settings": true when the settings were started.
    bool openSoundSettings();

    // The sound settings of this desktop among the installed programs (the
    // program's full path): the desktop's own first, then GNOME's, then the
    // PulseAudio mixer.
    static std::optional<Command> soundSettings(const QString &desktop);

private slots:
    // The window's buttons.
    void onOpenSettings() { openSoundSettings(); }
    void onOk() { close(); }

private:
    void ensureWindow();

    Dependencies m_deps;
    std::unique_ptr<QQuickView> m_view;
};

} // namespace ph::dictation
