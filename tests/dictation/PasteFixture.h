#pragma once

// The paste fixture application (fixture/paste_fixture.cpp) run as a
// separate X11 client: its window id, the text its field holds, and its
// clipboard owner and dump modes.

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QUrl>

class PasteFixture
{
public:
    explicit PasteFixture(QStringList arguments)
    {
        m_process.setProgram(QStringLiteral(PH_PASTE_FIXTURE));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                take(m_process.readLine().trimmed());
        });
        m_process.start();
    }
    ~PasteFixture() { stop(); }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    // Waits for a line starting with `prefix`; its rest, or empty on time-out.
    QString waitFor(const QString &prefix, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            for (const QString &line : std::as_const(m_lines))
                if (line.startsWith(prefix))
                    return line.mid(prefix.size()).trimmed();
            QTest::qWait(5);
        }
        return {};
    }

    quint32 window() { return waitFor(QStringLiteral("WINDOW ")).toUInt(); }
    // The field's window has the keyboard focus: keys typed now reach it.
    bool waitUntilFocused()
    {
        return QTest::qWaitFor([&] { return m_lines.contains(QLatin1String("ACTIVE")); }, 10'000);
    }
    QString text() const { return m_text; }
    const QStringList &lines() const { return m_lines; }

    // Runs the dump mode and returns its lines.
    static QStringList dumpClipboard()
    {
        PasteFixture dump({QStringLiteral("--dump-clipboard")});
        dump.waitFor(QStringLiteral("END"));
        return dump.lines();
    }

private:
    void take(const QByteArray &line)
    {
        const QString text = QString::fromUtf8(line);
        m_lines << text;
        if (text.startsWith(QLatin1String("TEXT ")))
            m_text = QUrl::fromPercentEncoding(line.mid(5));
        else if (text == QLatin1String("TEXT"))
            m_text.clear();
    }

    QProcess m_process;
    QStringList m_lines;
    QString m_text;
};
