// Dictation into a real xterm on the test services' X server: xterm pastes
// the PRIMARY selection on Shift+Insert and binds nothing to Ctrl+Shift+V, so
// the text is offered there. The text arrives in the shell, the user's
// clipboard is never touched and the user's selection comes back.

#include "dictation/ClipboardInserter.h"
#include "PasteFixture.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/KeyInjector.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph::dictation;
using ph::platform::x11::ActiveWindow;
using ph::platform::x11::KeyInjector;

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestDictationTerminalPaste : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void theTextArrivesAndTheClipboardStaysTheUsers()
    {
        PasteFixture owner({QStringLiteral("--own-clipboard")});
        QVERIFY(!owner.waitFor(QStringLiteral("READY")).isNull());
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("selected earlier"), QClipboard::Selection);

        // The shell writes the line it reads to a file.
        QTemporaryDir dir;
        const QString typed = dir.filePath(QStringLiteral("typed"));
        QProcess xterm;
        xterm.start(QStringLiteral("xterm"),
                    {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("IFS= read -r line; printf '%s' \"$line\" > \"$0\""), typed});
        QVERIFY(xterm.waitForStarted());
        auto windows = ActiveWindow::create();
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto active = windows->active();
                return active && active->className == u"XTerm";
            },
            10000));

        auto keys = KeyInjector::create();
        QStringList notes;
        ClipboardInserter inserter({keys.get(), windows.get(), nullptr, nullptr, &ClipboardInserter::x11OwnerAnswers,
                                    [&notes](const QString &note) {
                                        notes << note;
                                    }});
        const DictationTarget target = inserter.frontWindow();
        QCOMPARE(ClipboardInserter::pasteChord(target.applicationId), ph::platform::x11::PasteChord::ShiftInsert);
        QSignalSpy finished(&inserter, &ClipboardInserter::finished);
        inserter.insert(QStringLiteral("Meet Ana at 10, café"), target);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY2(notes.isEmpty(), qPrintable(notes.join(u'\n')));

        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(typed), QStringLiteral("Meet Ana at 10, café"), 5000);
        QVERIFY(xterm.waitForFinished(5000));

        // The user's clipboard, as another application reads it, and the
        // selection the user had.
        const QStringList dump = PasteFixture::dumpClipboard();
        QVERIFY2(dump.contains(QStringLiteral("FORMAT text/plain the%20user%27s%20text")), qPrintable(dump.join('\n')));
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("selected earlier"));
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestDictationTerminalPaste test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dictationterminalpaste.moc"
