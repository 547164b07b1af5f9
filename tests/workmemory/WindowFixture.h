#pragma once

// A fixture application (tests/workmemory/fixture/window_fixture.cpp) on the
// test services' X server, publishing its window on the accessibility bus:
// started with the window's mode and arguments, killed when this goes. The
// program can be started under another name (a link to it), so the desktop
// names its window's class after that.

#include "workmemory/WorkMemoryAXReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace ph::test {

class WindowFixture
{
public:
    explicit WindowFixture(const QStringList &arguments, const QString &programName = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        m_process.setProcessEnvironment(environment);
        QString program = QStringLiteral(PH_WINDOW_FIXTURE);
        if (!programName.isEmpty()) {
            const QString link = m_linkDir.filePath(programName);
            if (QFile::link(program, link))
                program = link;
        }
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_mode = arguments.value(0);
    }
    ~WindowFixture()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    // Until the window is shown and published ("READY" on its output).
    bool waitReady()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
            if (m_process.readAll().contains("READY"))
                return true;
        }
        return false;
    }
    qint32 pid() const { return qint32(m_process.processId()); }
    QString title() const { return QStringLiteral("Fixture ") + m_mode; }
    workmemory::FrontApplication application(const QString &bundleId = QStringLiteral("window_fixture")) const
    {
        return {bundleId, pid(), 0, QStringLiteral("Fixture"), title()};
    }

    // Gives the fixture's window the keyboard focus.
    void activate() const
    {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--pid"),
                           QString::number(pid()), QStringLiteral("--name"), title(), QStringLiteral("windowactivate"),
                           QStringLiteral("--sync")});
    }

private:
    QTemporaryDir m_linkDir;
    QProcess m_process;
    QString m_mode;
};

} // namespace ph::test
