#pragma once

// What the window tests share: where their pictures go, whether a picture
// shows anything, and the QML warnings that fail the test that caused them.
// A test target that saves pictures defines PH_SCREENSHOT_DEFAULT_DIR.

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtGlobal>
#include <QWindow>

#include <cstdio>

namespace ph::test {

// Pictures go to PH_SCREENSHOT_DIR, else to "screenshots" in the build folder.
inline QString screenshotDir()
{
    QString dir = qEnvironmentVariable("PH_SCREENSHOT_DIR");
#ifdef PH_SCREENSHOT_DEFAULT_DIR
    if (dir.isEmpty())
        dir = QStringLiteral(PH_SCREENSHOT_DEFAULT_DIR);
#endif
    QDir().mkpath(dir);
    return dir;
}

// The window as the X server shows it (read back from the server, as a user
// sees it) once transitions have ended, saved as `name`.png in the folder
// `folder` of the pictures' folder.
inline QImage pictureOnScreen(QWindow *window, const QString &folder, const QString &name)
{
    QTest::qWait(400);
    QImage image = window->screen()->grabWindow(window->winId()).toImage();
    image.setDevicePixelRatio(window->devicePixelRatio());
    QDir().mkpath(screenshotDir() + u'/' + folder);
    if (!image.isNull())
        image.save(screenshotDir() + u'/' + folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

// The window drew something: not one flat colour.
inline bool hasContent(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 2;
}

// Collects the QML engine's warnings while alive, and the item models' and
// delegate models' warnings about the indexes they are handed (a list model's
// bookkeeping gone wrong). Image loads that fail are not ours.
class QmlWarnings
{
public:
    QmlWarnings() { s_previous = qInstallMessageHandler(&QmlWarnings::handle); }
    ~QmlWarnings() { qInstallMessageHandler(s_previous); }
    QmlWarnings(const QmlWarnings &) = delete;
    QmlWarnings &operator=(const QmlWarnings &) = delete;

    // QtTest puts its own message handler in place when a test run starts,
    // after a test object's members were made: the first use inside the run
    // puts this one back in front of it.
    static QStringList &seen()
    {
        const QtMessageHandler current = qInstallMessageHandler(&QmlWarnings::handle);
        if (current != &QmlWarnings::handle)
            s_previous = current;
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // QtTest hands a message on to the handler it replaced, which may be
        // this one: the second pass only prints.
        static thread_local bool inside = false;
        if (inside) {
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
            return;
        }
        inside = true;
        const QByteArray category(context.category);
        // QML's and JavaScript's warnings, and the design kit's warning for a
        // symbol name missing from its icon table.
        const bool fromQml = message.contains(QLatin1String(".qml")) || message.contains(QLatin1String("QML"))
            || category == "qml" || category == "js" || category.startsWith("qt.qml")
            || message.contains(QLatin1String("No icon for the symbol"));
        // The views' delegate models name themselves ("DelegateModel::cancel:
        // index out range": a view asked for a row its model no longer has).
        const bool fromModel = category.startsWith("qt.core.qabstractitemmodel")
            || message.contains(QLatin1String("QModelIndex(")) || message.startsWith(QLatin1String("DelegateModel::"));
        if ((type == QtWarningMsg || type == QtCriticalMsg) && (fromQml || fromModel)
            && !message.contains(QLatin1String("QQuickImage")))
            seen().append(message);
        if (s_previous)
            s_previous(type, context, message);
        inside = false;
    }
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace ph::test
