#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace ph::shell {

// The application-wide signals: one `urlOpened` for every parleyhound:// URL the
// application is asked to open (from the command line or handed over by a second
// start), and the in-app notifications that open or raise the main window and
// its panes. Lives on the main thread for the whole process.
class AppEvents : public QObject
{
    Q_OBJECT
public:
    // Names of the in-app notifications.
    static inline const QString openMainWindow = QStringLiteral("ph.orvoOpenMainWindow");
    static inline const QString openSignIn = QStringLiteral("ph.orvoOpenSignIn");
    static inline const QString openWidgetSettings = QStringLiteral("ph.openWidgetSettings");
    // The stored meetings in the main window.
    static inline const QString openMeetings = QStringLiteral("ph.openMeetings");

    static AppEvents &instance();

    // Emits `posted(name)` on the main thread.
    Q_INVOKABLE void post(const QString &name);
    // Emits `urlOpened(url)`, once per call.
    void openUrl(const QUrl &url);

signals:
    void posted(const QString &name);
    void urlOpened(const QUrl &url);

private:
    using QObject::QObject;
};

} // namespace ph::shell
