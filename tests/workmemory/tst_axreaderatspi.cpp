// The focused-window reader against the real accessibility bus of the test
// services: Qt fixture applications and a GTK editor (mousepad) read as a
// user's windows would be, the bus's enabled flag as trust, and the events of
// the observed process.

#include "core/Clock.h"
#include "platform/accessibility/Accessibility.h"
#include "workmemory/SecretRedactor.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemoryAXReader.h"
#include "workmemory/WorkMemorySemantic.h"

#include "WindowFixture.h"

#include "support/AccessibilityBus.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace ph::workmemory;
using namespace ph::platform::accessibility;
using ph::test::setAccessibilityEnabled;
using ph::test::WindowFixture;

namespace {

// In reading order, which the rows on repeats and on 2,000 elements compare directly.
QStringList texts(const QList<CapturedNode> &nodes)
{
    QStringList list;
    for (const CapturedNode &node : nodes)
        list.append(node.text);
    return list;
}

using Check = std::function<void(const WorkMemoryAXReader::Reading &)>;

} // namespace

// Makes the function type usable as a test data column; it must stand outside any namespace.
Q_DECLARE_METATYPE(Check)

class TestAXReaderAtspi : public QObject
{
    Q_OBJECT

    // Off the main thread, as the capture thread calls it. On the system
    // clock the 3 s limit holds; a clock that stands still reads the whole
    // window however loaded the machine is.
    std::optional<WorkMemoryAXReader::Reading> read(const FrontApplication &application,
                                                    const ph::Clock &clock = ph::Clock::system())
    {
        // get() blocks until the reading is done, so the references captured by the lambda stay
        // valid. The test's own event loop does not run meanwhile.
        return std::async(std::launch::async,
                          [&] { return WorkMemoryAXReader::readFocusedWindow(application, *m_accessibility, clock); })
            .get();
    }

    // Created once and shared by the tests in this class, so the trust and observing state left by
    // one is what the next one finds.
    std::unique_ptr<Accessibility> m_accessibility;

private slots:
    // The flag is cleared before the layer is created, so trust() starts from a known "off"
    // whatever an earlier run left on the bus.
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under tools/test-services");
        QString error;
        QVERIFY2(setAccessibilityEnabled(false, &error), qPrintable(error));
        m_accessibility = Accessibility::create();
    }

    // Trust follows the bus launcher's flag, turned on by the button's call
    // and off from outside.
    void trust()
    {
        QSignalSpy changes(m_accessibility.get(), &Accessibility::trustChanged);
        // Leaves time for a late answer from the bus, so that the "not trusted" below is more than
        // the state before anything arrived.
        QTest::qWait(200);
        QVERIFY(!m_accessibility->isTrusted());
        std::optional<bool> enabled;
        m_accessibility->enable([&enabled](bool ok) { enabled = ok; });
        QTRY_VERIFY(enabled.has_value());
        QVERIFY(*enabled);
        QTRY_VERIFY(m_accessibility->isTrusted());
        // Turning it on must be announced once, with the new state as the signal's argument.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toBool(), true);

        QString error;
        QVERIFY2(setAccessibilityEnabled(false, &error), qPrintable(error));
        QTRY_VERIFY(!m_accessibility->isTrusted());
        QCOMPARE(changes.count(), 2);
        // Leaves accessibility switched on for the tests after this one, which Qt Test runs in the
        // order they are declared.
        QVERIFY2(setAccessibilityEnabled(true, &error), qPrintable(error));
        QTRY_VERIFY(m_accessibility->isTrusted());
    }

    // Each row gives the fixture's arguments, the bundle id it is read under and a function with
    // the row's own checks. The first argument is the mode, which also forms the window's title.
    void windows_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("bundleId");
        QTest::addColumn<Check>("check");
        using Reading = WorkMemoryAXReader::Reading;

        // The two lines must arrive as one text with the line break inside, not as two nodes.
        QTest::newRow("text edit") << QStringList {"text", "First line of the note\nSecond line"} << "window_fixture"
                                   << Check([](const Reading &reading) {
                                          QVERIFY(texts(reading.nodes).contains("First line of the note\nSecond line"));
                                          QCOMPARE(reading.windowTitle, QStringLiteral("Fixture text"));
                                          QVERIFY(!reading.url);
                                          QVERIFY(!reading.stats.hasWebArea);
                                      });
        QTest::newRow("password field") << QStringList {"password"} << "window_fixture"
                                        << Check([](const Reading &reading) {
                                               QVERIFY(texts(reading.nodes).contains("Sign in"));
                                               // Stricter than for the key field below: the
                                               // password may not even appear in the nodes, before
                                               // any redaction.
                                               for (const CapturedNode &node : reading.nodes)
                                                   QVERIFY(!node.text.contains("hunter2"));
                                               const auto flat = flattenCapturedNodes(reading.nodes);
                                               QVERIFY(!flat.text.contains("hunter2"));
                                           });
        QTest::newRow("field named API key")
            << QStringList {"apikey"} << "window_fixture" << Check([](const Reading &reading) {
                   // The key does reach the nodes, but marked as secure, and flattening then
                   // leaves it out. "Settings" has to survive, which shows that the rest of the
                   // window is kept.
                   const auto found
                       = std::find_if(reading.nodes.cbegin(), reading.nodes.cend(),
                                      [](const CapturedNode &node) { return node.text == "sk-fixture-4f9a8b7c6d5e"; });
                   QVERIFY(found != reading.nodes.cend());
                   QCOMPARE(found->subrole, kSecureSubrole);
                   const auto flat = flattenCapturedNodes(reading.nodes);
                   QVERIFY(!flat.text.contains("sk-fixture"));
                   QVERIFY(flat.text.contains("Settings"));
               });
        QTest::newRow("repeated texts") << QStringList {"repeats"} << "window_fixture"
                                        << Check([](const Reading &reading) {
                                               QStringList labels = texts(reading.nodes);
                                               // The window's title is read as a text too and is
                                               // taken out before comparing. The second "alpha"
                                               // stays because "beta" stands between the two.
                                               labels.removeAll("Fixture repeats");
                                               QCOMPARE(labels, (QStringList {"alpha", "beta", "alpha"}));
                                           });
        QTest::newRow("2,000 elements, in document order")
            << QStringList {"many", "2000"} << "window_fixture" << Check([](const Reading &reading) {
                   // Keeps the numbered rows and leaves out other texts, such as the window's
                   // title.
                   QStringList rows = texts(reading.nodes).filter(QRegularExpression("^row \\d+$"));
                   QCOMPARE(rows.size(), 2000);
                   for (int i = 0; i < 2000; ++i)
                       QCOMPARE(rows.at(i), QStringLiteral("row %1").arg(i));
                   // The window itself counts as well, so the total must be above the number of
                   // rows.
                   QVERIFY(reading.stats.nodes > 2000);
               });
        QTest::newRow("only the content that shows: no menu bar, no closed menu, no hidden panel")
            << QStringList {"hidden"} << "window_fixture" << Check([](const Reading &reading) {
                   // The visible label proves that the panel's surroundings were read; without it
                   // the three absences would also hold for an empty reading.
                   const QStringList read = texts(reading.nodes);
                   QVERIFY(read.contains("shown label"));
                   QVERIFY(!read.contains("File"));
                   QVERIFY(!read.contains("Open recent file"));
                   QVERIFY(!read.contains("hidden label"));
               });
        // The id counts as a browser's, so an address would be reported if there were one. The
        // missing url therefore comes from the document, unlike in the next row.
        QTest::newRow("web document in a browser: no address through Qt")
            << QStringList {"web", "-name", "google-chrome"} << "google-chrome" << Check([](const Reading &reading) {
                   QVERIFY(reading.stats.hasWebArea);
                   QVERIFY(texts(reading.nodes).contains("page text"));
                   QVERIFY(!reading.url);
               });
        QTest::newRow("web document outside a browser")
            << QStringList {"web"} << "window_fixture" << Check([](const Reading &reading) {
                   QVERIFY(reading.stats.hasWebArea);
                   QVERIFY(!reading.url);
               });
    }

    // Starts the fixture, reads its window once and hands the reading to the row's check. A failed
    // QVERIFY inside the check returns from the check alone, but still fails the row.
    void windows()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, bundleId);
        QFETCH(Check, check);
        WindowFixture fixture(arguments);
        QVERIFY(fixture.waitReady());
        // Never advanced, so the time limit cannot cut the reading short, which matters most for
        // the 2,000 elements on a slow machine.
        ph::ManualClock stopped;
        const auto reading = read(fixture.application(bundleId), stopped);
        QVERIFY(reading);
        check(*reading);
    }

    void noReadings()
    {
        // The same mode is read successfully in windows(), so the missing bundle id is what stops
        // the first reading here.
        WindowFixture fixture({"repeats"});
        QVERIFY(fixture.waitReady());
        // No bundle id; a process without accessible windows (this test).
        QVERIFY(!read(fixture.application(QString())));
        // A valid id and a live process, but one that shows no window.
        QVERIFY(!read({"window_fixture", qint32(QCoreApplication::applicationPid()), 0, "Test", "Test"}));
    }

    // An element that blocks its whole application: the read gives up on it
    // and ends while the application is still blocked.
    void blockingElement()
    {
        QTemporaryDir folder;
        const QString release = folder.filePath("release");
        // The path is passed to the fixture, and the file does not exist yet.
        WindowFixture fixture({"block", release});
        QVERIFY(fixture.waitReady());
        // Uses the system clock, unlike windows(), because the real time limit has to be able to
        // end this reading.
        const auto reading = read(fixture.application());
        // Must be taken straight after the reading and before the file is created below, as from
        // then on it would always be false.
        const bool stillBlocked = !QFile::exists(release);
        QFile file(release);
        // Done ahead of the checks on the reading, so the file exists whichever of those fails.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(stillBlocked);
        QVERIFY(reading);
        // Giving up on an element does not discard the reading: what was read before the block is
        // returned.
        QVERIFY(texts(reading->nodes).contains("before block"));
        QVERIFY(!texts(reading->nodes).contains("blocked answer"));
    }

    // A GTK editor's window: its menu bar and menus (children of the window
    // under AT-SPI, a third of its text) are not read, the note is. A
    // question that shares no word with the note comes closer to the capture
    // by meaning, through the embedding the application uses without a model
    // server, than to captures of other matters: above the cosine that raises
    // a keyword hit, though below the one that finds a capture by meaning
    // alone (the window's title and a root session's warning share the
    // capture).
    void aGtkEditorsNoteWithoutItsMenus()
    {
        QString error;
        // Set here again so the test does not depend on trust() having run, and before the editor
        // starts.
        QVERIFY2(setAccessibilityEnabled(true, &error), qPrintable(error));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Northwind: the customer purchased two cars.\nThe trial begins Monday.\n");
        file.close();
        QProcess editor;
        // Its own configuration, and no second instance joining another.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        editor.setProcessEnvironment(environment);
        editor.start(QStringLiteral("mousepad"), {QStringLiteral("--disable-server"), path});
        QVERIFY2(editor.waitForStarted(), "mousepad is missing: tools/debian-packages.txt's [test] group installs it");
        // Declared after the process, so it runs before the process object goes, and also when a
        // check fails and returns early.
        const auto stop = qScopeGuard([&editor] {
            editor.kill();
            editor.waitForFinished(5000);
        });
        // The process id is known only once the editor has started, so this has to follow
        // waitForStarted().
        const FrontApplication application {QStringLiteral("org.xfce.mousepad"), qint32(editor.processId()), 0,
                                            QStringLiteral("Mousepad"), QString()};
        ph::ManualClock stopped;
        std::optional<WorkMemoryAXReader::Reading> reading;
        // The window and its text appear some time after the process starts, so the reading is
        // repeated for up to 15 seconds. Each try is assigned to `reading`, which leaves the
        // successful one for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT((reading = read(application, stopped))
                                     && flattenCapturedNodes(reading->nodes).text.contains(QLatin1String("Northwind")),
                                 15000);
        const QStringList read = texts(reading->nodes);
        // Compares whole texts, so a menu's word inside a longer text would not fail the test.
        for (const char *menu : {"File", "Edit", "Search", "View", "Document", "Help", "New", "Quit"})
            QVERIFY2(!read.contains(QLatin1String(menu)), menu);
        // Covers menu entries the list of names above does not mention, by role instead of
        // wording.
        for (const CapturedNode &node : reading->nodes)
            QVERIFY2(!WorkMemoryAXReader::isMenuRole(node.role), qPrintable(node.role + u' ' + node.text));

        const QString capture = flattenCapturedNodes(reading->nodes).text;
        auto senses = std::make_shared<WordNetSenses>();
        // The test's question is related to the note through synonyms, so a missing dictionary is
        // reported here rather than as a low cosine later.
        QVERIFY2(senses->isAvailable(), "the WordNet dictionary (wordnet-base) is not installed");
        WorkMemoryEmbedding embedding(std::make_unique<SynonymSentenceEmbedder>(senses));
        // Adds up the products of matching components, which is the cosine for vectors of unit
        // length. If either text has no embedding the loop does not run and the result is 0.
        const auto cosine = [&embedding](const QString &a, const QString &b) {
            const auto first = embedding.embedText(a);
            const auto second = embedding.embedText(b);
            double sum = 0;
            for (size_t i = 0; first && second && i < first->size(); ++i)
                sum += double((*first)[i]) * double((*second)[i]);
            return sum;
        };
        // Each content word has its counterpart in the note: client and customer, bought and
        // purchased, automobiles and cars.
        const QString question = QStringLiteral("which client bought automobiles");
        const double meant = cosine(question, capture);
        QVERIFY2(meant > WorkMemorySemantic::kRaiseCosine, qPrintable(QString::number(meant)));
        for (const QString &other : {QStringLiteral("Lunch menu for Friday: tomato soup, green salad and lemon cake"),
                                     QStringLiteral("Kernel build failed with undefined reference errors")})
            QVERIFY2(meant > cosine(question, other) + 0.15, qPrintable(other));
    }

    // Typing reaches the observer for the observed process only.
    void events()
    {
        // Both windows are up before observing begins, so their start does not add events to the
        // list.
        WindowFixture observed({"text", "observed"});
        QVERIFY(observed.waitReady());
        WindowFixture other({"apikey"});
        QVERIFY(other.waitReady());
        QList<std::pair<qint32, EventKind>> seen;
        connect(m_accessibility.get(), &Accessibility::eventArrived, this, [&seen](qint32 pid, EventKind kind) {
            seen.append({pid, kind});
        });
        m_accessibility->observe(observed.pid());
        QCOMPARE(m_accessibility->observedPid(), observed.pid());

        // The process that is not observed gets its input first. By the time the observed one's
        // event arrives, any stray events from it have had a chance to be recorded.
        other.activate();
        // xdotool types into whichever window has the focus, so each round of typing needs its
        // window activated first.
        QProcess::execute("xdotool", {"type", "--delay", "30", "zz"});
        observed.activate();
        QProcess::execute("xdotool", {"type", "--delay", "30", "hello"});
        // The events come over the bus some time after the typing, and the wait runs the event
        // loop that delivers them. Other kinds may arrive as well, so one text change is enough.
        QTRY_VERIFY(std::any_of(seen.cbegin(), seen.cend(), [&](const auto &event) {
            return event.first == observed.pid() && event.second == EventKind::TextChanged;
        }));
        // Looks at the recorded events of whatever kind, so a focus change from the other window
        // would fail too.
        for (const auto &event : std::as_const(seen))
            QCOMPARE(event.first, observed.pid());

        m_accessibility->stopObserving();
        // Lets events already under way arrive, so that clearing the list leaves room only for
        // ones sent after observing stopped.
        QTest::qWait(300);
        seen.clear();
        // The observed window still has the focus from before, so this typing would show up if
        // observing had gone on.
        QProcess::execute("xdotool", {"type", "--delay", "30", "more"});
        // An absence cannot be waited for, so the test allows a fixed time for late events before
        // it checks.
        QTest::qWait(500);
        QVERIFY(seen.isEmpty());
    }
};

QTEST_MAIN(TestAXReaderAtspi)
#include "tst_axreaderatspi.moc"
