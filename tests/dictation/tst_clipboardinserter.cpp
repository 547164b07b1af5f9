// Pasting a dictation's text through the clipboard, over the in-memory
// windows and key strokes and the offscreen clipboard: the user's clipboard
// comes back whole once the window fetched the text, a window that never
// fetches it leaves the text on the clipboard with a note, pastes queue, the
// text goes to the dictation's own window with the keys it pastes with,
// consecutive takes are joined, and a closed window leaves the text on the
// clipboard with a note.

#include "core/Clock.h"
#include "dictation/ClipboardInserter.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/KeyInjector.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace ph::dictation;
using namespace std::chrono_literals;
using ph::ManualClock;
using ph::platform::x11::MemoryActiveWindow;
using ph::platform::x11::MemoryKeyInjector;
using ph::platform::x11::WindowInfo;

namespace {

constexpr quint32 kEditor = 11;
constexpr quint32 kTerminal = 12;
constexpr quint32 kOther = 13;

struct Rig
{
    ManualClock clock;
    MemoryKeyInjector keys;
    MemoryActiveWindow windows;
    QClipboard *clipboard = QGuiApplication::clipboard();
    QStringList notes;
    QStringList pastedTexts; // what the target read at each paste
    bool targetFetches = true;
    std::unique_ptr<ClipboardInserter> inserter;

    Rig()
    {
        windows.addWindow(
            WindowInfo {kEditor, QStringLiteral("Notes"), QStringLiteral("notes"), QStringLiteral("Notes"), 100});
        windows.addWindow(
            WindowInfo {kTerminal, QStringLiteral("shell"), QStringLiteral("xterm"), QStringLiteral("XTerm"), 101});
        windows.addWindow(
            WindowInfo {kOther, QStringLiteral("Other"), QStringLiteral("other"), QStringLiteral("Other"), 102});
        windows.setActive(kEditor);
        // The focused window reads the clipboard when Ctrl+V arrives.
        keys.onPaste([this](ph::platform::x11::PasteChord) {
            if (targetFetches)
                pastedTexts << QString::fromUtf8(clipboard->mimeData()->data(QStringLiteral("text/plain")));
        });
        ClipboardInserter::Dependencies deps;
        deps.keys = &keys;
        deps.windows = &windows;
        deps.clock = &clock;
        deps.notify = [this](const QString &message) {
            notes << message;
        };
        inserter = std::make_unique<ClipboardInserter>(std::move(deps));
    }

    static DictationTarget target(quint32 window)
    {
        return {QString::number(window), window == kTerminal ? QStringLiteral("XTerm") : QStringLiteral("Notes"), {}};
    }

    // Lets queued calls run (the restore follows the fetch through the
    // event loop).
    void settle() { QCoreApplication::processEvents(); }
};

QImage picture()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

class TestClipboardInserter : public QObject
{
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void emptyTextTouchesNothing()
    {
        Rig rig;
        rig.clipboard->setText(QStringLiteral("mine"));
        rig.inserter->insert(QString(), rig.target(kEditor));
        QVERIFY(rig.keys.strokes().isEmpty());
        QCOMPARE(rig.clipboard->text(), QStringLiteral("mine"));
    }

    // The user's clipboard comes back with every format it held, not only
    // its plain text.
    void everyFormatIsRestored()
    {
        Rig rig;
        auto *mine = new QMimeData;
        mine->setText(QStringLiteral("plain"));
        mine->setHtml(QStringLiteral("<b>rich</b>"));
        mine->setImageData(picture());
        mine->setData(QStringLiteral("text/uri-list"), "file:///tmp/a.txt\r\n");
        rig.clipboard->setMimeData(mine);

        QSignalSpy finished(rig.inserter.get(), &ClipboardInserter::finished);
        rig.inserter->insert(QStringLiteral("dictated"), rig.target(kEditor));
        QCOMPARE(rig.pastedTexts, QStringList {QStringLiteral("dictated")});
        QCOMPARE(rig.keys.strokes(), QStringList {QStringLiteral("ctrl+v")});
        rig.settle();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);

        const QMimeData *now = rig.clipboard->mimeData();
        QCOMPARE(now->text(), QStringLiteral("plain"));
        QCOMPARE(now->html(), QStringLiteral("<b>rich</b>"));
        QCOMPARE(qvariant_cast<QImage>(now->imageData()).size(), QSize(4, 3));
        QCOMPARE(now->data(QStringLiteral("text/uri-list")), QByteArray("file:///tmp/a.txt\r\n"));
    }

    void anEmptyClipboardStaysEmpty()
    {
        Rig rig;
        rig.inserter->insert(QStringLiteral("dictated"), rig.target(kEditor));
        rig.settle();
        QVERIFY(!rig.clipboard->mimeData() || rig.clipboard->mimeData()->formats().isEmpty());
    }

    // The restore waits for the window's fetch, not a fixed 0.15 s: a slow
    // window still reads the dictated text.
    void theRestoreWaitsForTheFetchUpToTwoSeconds()
    {
        Rig rig;
        rig.targetFetches = false;
        rig.clipboard->setText(QStringLiteral("mine"));
        QSignalSpy finished(rig.inserter.get(), &ClipboardInserter::finished);
        rig.inserter->insert(QStringLiteral("dictated"), rig.target(kEditor));
        rig.clock.advance(500ms);
        rig.settle();
        QVERIFY(rig.inserter->isBusy());
        // The window fetches late.
        QCOMPARE(QString::fromUtf8(rig.clipboard->mimeData()->data(QStringLiteral("text/plain"))),
                 QStringLiteral("dictated"));
        rig.settle();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(rig.clipboard->text(), QStringLiteral("mine"));

        // A window that never fetches: given up after 2 s.
        rig.inserter->insert(QStringLiteral("again"), rig.target(kEditor));
        rig.clock.advance(1999ms);
        rig.settle();
        QVERIFY(rig.inserter->isBusy());
        rig.clock.advance(1ms);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toBool(), false);
        // Unconfirmed: the text stays where the user can paste it, and says so.
        QCOMPARE(rig.clipboard->text(), QStringLiteral("again"));
        QCOMPARE(rig.notes, QStringList {QStringLiteral("Text copied - paste it with Ctrl+V")});
    }

    // Two pastes close together: the second waits for the first's restore,
    // so the clipboard ends as the user's, not the first dictation.
    void pastesQueueAndTheUsersClipboardIsKept()
    {
        Rig rig;
        rig.targetFetches = false;
        rig.clipboard->setText(QStringLiteral("mine"));
        rig.inserter->insert(QStringLiteral("first"), rig.target(kEditor));
        rig.inserter->insert(QStringLiteral("second"), rig.target(kEditor));
        QVERIFY(rig.inserter->isBusy());
        QCOMPARE(rig.keys.strokes().size(), 1);
        QCOMPARE(rig.clipboard->text(), QStringLiteral("first"));
        rig.clipboard->mimeData()->data(QStringLiteral("text/plain")); // the fetch
        rig.settle();
        QCOMPARE(rig.keys.strokes().size(), 2);
        QCOMPARE(rig.clipboard->text(), QStringLiteral(" second")); // joined to the first
        rig.clipboard->mimeData()->data(QStringLiteral("text/plain"));
        rig.settle();
        QVERIFY(!rig.inserter->isBusy());
        QCOMPARE(rig.clipboard->text(), QStringLiteral("mine"));
    }

    void eachWindowGetsItsOwnPasteKeys_data()
    {
        using ph::platform::x11::PasteChord;
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<PasteChord>("chord");
        QTest::newRow("xterm") << "XTerm" << PasteChord::ShiftInsert;
        QTest::newRow("uxterm") << "UXTerm" << PasteChord::ShiftInsert;
        QTest::newRow("urxvt") << "URxvt" << PasteChord::ShiftInsert;
        QTest::newRow("kitty") << "kitty" << PasteChord::CtrlShiftV;
        QTest::newRow("gnome-terminal") << "Gnome-terminal" << PasteChord::CtrlShiftV;
        QTest::newRow("an editor") << "Notes" << PasteChord::CtrlV;
        QTest::newRow("no class") << "" << PasteChord::CtrlV;
    }
    void eachWindowGetsItsOwnPasteKeys()
    {
        using ph::platform::x11::PasteChord;
        QFETCH(QString, windowClass);
        QFETCH(PasteChord, chord);
        QCOMPARE(ClipboardInserter::pasteChord(windowClass), chord);
    }

    // A terminal pastes with Ctrl+Shift+V; xterm's Shift+Insert needs the
    // PRIMARY selection, which the offscreen clipboard has not, so it falls
    // back to that too (the X server test covers a real xterm).
    void terminalsPasteWithShift()
    {
        Rig rig;
        rig.windows.setActive(kTerminal);
        rig.inserter->insert(QStringLiteral("ls"), rig.target(kTerminal));
        QCOMPARE(rig.keys.strokes(), QStringList {QStringLiteral("ctrl+shift+v")});
        QCOMPARE(rig.pastedTexts, QStringList {QStringLiteral("ls")});
    }

    void takesAreJoined_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("separator");
        QTest::newRow("after a sentence") << "That was fair."
                                          << "We met"
                                          << " ";
        QTest::newRow("after a word") << "fair"
                                      << "we met"
                                      << " ";
        QTest::newRow("after a line break") << "Dear Anna,\n"
                                            << "Thanks"
                                            << "";
        QTest::newRow("after a blank") << "fair "
                                       << "We met"
                                       << "";
        QTest::newRow("before punctuation") << "fair"
                                            << ", we met"
                                            << "";
        QTest::newRow("after an opening bracket") << "("
                                                  << "see above"
                                                  << "";
        QTest::newRow("nothing before") << ""
                                        << "We met"
                                        << "";
    }
    void takesAreJoined()
    {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(QString, separator);
        QCOMPARE(ClipboardInserter::separator(previous, next), separator);
    }

    // Two takes into one window are joined; a take into another window, or
    // after a paste that was not confirmed, is not.
    void consecutiveTakesInOneWindowAreJoined()
    {
        Rig rig;
        rig.inserter->insert(QStringLiteral("That was fair."), rig.target(kEditor));
        rig.settle();
        rig.inserter->insert(QStringLiteral("We met on Monday."), rig.target(kEditor));
        rig.settle();
        rig.windows.setActive(kOther);
        rig.inserter->insert(QStringLiteral("Elsewhere."), DictationTarget {QString::number(kOther), "Other", {}});
        rig.settle();
        QCOMPARE(rig.pastedTexts, (QStringList {"That was fair.", " We met on Monday.", "Elsewhere."}));

        rig.targetFetches = false;
        rig.inserter->insert(QStringLiteral("Lost?"), DictationTarget {QString::number(kOther), "Other", {}});
        rig.clock.advance(ClipboardInserter::kFetchLimit);
        rig.targetFetches = true;
        rig.inserter->insert(QStringLiteral("Fresh start."), DictationTarget {QString::number(kOther), "Other", {}});
        rig.settle();
        QCOMPARE(rig.pastedTexts.last(), QStringLiteral("Fresh start."));
    }

    // The focus moved during the take: its own window is brought back first.
    void theTextGoesToTheDictationsWindow()
    {
        Rig rig;
        const DictationTarget target = rig.target(kEditor);
        rig.windows.setActive(kOther);
        rig.inserter->insert(QStringLiteral("dictated"), target);
        QCOMPARE(rig.windows.activationRequests(), 1);
        QCOMPARE(rig.windows.active()->id, kEditor);
        QCOMPARE(rig.keys.strokes().size(), 1);

        // A window manager that takes its time: the paste waits for it.
        Rig slow;
        slow.windows.setActive(kOther);
        slow.windows.setHonourRequests(false);
        slow.inserter->insert(QStringLiteral("dictated"), slow.target(kEditor));
        slow.clock.advance(100ms);
        QVERIFY(slow.keys.strokes().isEmpty());
        slow.windows.setActive(kEditor);
        slow.clock.advance(10ms);
        QCOMPARE(slow.keys.strokes().size(), 1);

        // One that never does: nothing is typed into the wrong window.
        Rig refusing;
        refusing.windows.setActive(kOther);
        refusing.windows.setHonourRequests(false);
        refusing.inserter->insert(QStringLiteral("dictated"), refusing.target(kEditor));
        refusing.clock.advance(1100ms);
        QVERIFY(refusing.keys.strokes().isEmpty());
        QCOMPARE(refusing.clipboard->text(), QStringLiteral("dictated"));
        QCOMPARE(refusing.notes.size(), 1);
    }

    void aClosedWindowLeavesTheTextOnTheClipboard()
    {
        Rig rig;
        rig.clipboard->setText(QStringLiteral("mine"));
        const DictationTarget target = rig.target(kEditor);
        rig.windows.closeWindow(kEditor);
        rig.windows.setActive(kOther);
        QSignalSpy finished(rig.inserter.get(), &ClipboardInserter::finished);
        rig.inserter->insert(QStringLiteral("dictated"), target);
        QVERIFY(rig.keys.strokes().isEmpty());
        QCOMPARE(rig.clipboard->text(), QStringLiteral("dictated"));
        QCOMPARE(rig.notes, QStringList {QStringLiteral("Text copied - the window was closed")});
        QCOMPARE(finished.count(), 1);

        // Closed while being brought back.
        Rig closing;
        closing.windows.setActive(kOther);
        closing.windows.setHonourRequests(false);
        closing.inserter->insert(QStringLiteral("dictated"), closing.target(kEditor));
        closing.windows.closeWindow(kEditor);
        closing.clock.advance(10ms);
        QVERIFY(closing.keys.strokes().isEmpty());
        QCOMPARE(closing.notes, QStringList {QStringLiteral("Text copied - the window was closed")});
    }

    void withoutATargetTheActiveWindowGetsIt()
    {
        Rig rig;
        rig.inserter->insert(QStringLiteral("dictated"), DictationTarget());
        QCOMPARE(rig.keys.strokes().size(), 1);
        QCOMPARE(rig.inserter->frontWindow(), (DictationTarget {QString::number(kEditor), "Notes", "Notes"}));
    }
};

QTEST_MAIN(TestClipboardInserter)
#include "tst_clipboardinserter.moc"
