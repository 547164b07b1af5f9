// The focused-window reader's walk over the in-memory accessibility layer:
// the element and time limits, skipped columns, repeated texts, the page
// address of browsers, roles mapped for the redactor, and the applications
// that give no reading.

#include "core/Clock.h"
#include "platform/accessibility/FakeAccessibility.h"
#include "workmemory/SecretRedactor.h"
#include "workmemory/WorkMemoryAccessibilitySource.h"
#include "workmemory/WorkMemoryAXReader.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph::workmemory;
using namespace ph::platform::accessibility;
using Node = std::shared_ptr<FakeElement>;

namespace {

// The process the tests put their fake windows under and that application() names; the event tests
// use kPid + 1 as a stranger whose events must not get through.
constexpr qint32 kPid = 4242;

// Without a title the frame's name is an empty Value, so the window adds no text of its own but
// still counts as one element. That is why the expected element counts below are one higher than
// the children visited.
Node window(const QString &title = QString())
{
    auto element
        = std::make_shared<FakeElement>(QStringLiteral("frame"), Value {}, title.isEmpty() ? Value {} : Value(title));
    return element;
}

Node label(const QString &text)
{
    return FakeElement::text(QStringLiteral("label"), text);
}

// An empty Value stands for a page that reports no address at all, while a string Value is an
// address the reader may pick up.
Node webArea(const Value &address)
{
    auto element = std::make_shared<FakeElement>(kDocumentWebRole, Value {});
    element->address = address;
    return element;
}

// Keeps the reading's order, so comparing the result with a list checks document order and dropped
// repeats as well as content.
QStringList texts(const QList<CapturedNode> &nodes)
{
    QStringList list;
    for (const CapturedNode &node : nodes)
        list.append(node.text);
    return list;
}

// The desktop's title for the window is fixed at "Fixture window". The row without an active
// window depends on it, since it expects the fake window of that name to be chosen.
FrontApplication application(const QString &bundleId)
{
    return {bundleId, kPid, 77, QStringLiteral("Fixture"), QStringLiteral("Fixture window")};
}

// One row of reads(). The defaults describe a reading from an ordinary application with no text,
// no web area and no address, so a row states only what differs. Rows use designated initializers,
// which must follow the order of the fields here.
struct Case
{
    // Not a browser id, so a row that expects an address has to set its own.
    QString bundleId = QStringLiteral("org.example.Editor");
    std::function<void(FakeAccessibility &)> setUp = {};
    // When false, reads() stops after finding that there is no reading, and the fields below are
    // not compared.
    bool reads = true;
    QStringList texts = {};
    // Elements the walk reached, including the window and elements that were skipped, but not what
    // lies under a skipped one.
    qint64 elements = 0;
    bool hasWebArea = false;
    std::optional<QString> url = {};
    // In seconds. The manual clock moves only when an element stalls, so rows without a stall
    // expect exactly 0.
    double latency = 0;
};

} // namespace

// Lets a Case travel through the QVariant behind addColumn and QFETCH. The macro has to stand at
// global scope, hence its place after the anonymous namespace.
Q_DECLARE_METATYPE(Case)

class TestAXReader : public QObject
{
    Q_OBJECT

private slots:
    // Rows hold a setUp function rather than a finished tree, so reads() builds the elements
    // afresh on its own fake.
    void reads_data()
    {
        QTest::addColumn<Case>("test");

        QTest::newRow("40,000 elements: the first 30,000 in document order") << Case {
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window();
                    // With the window this makes 40,001 elements, well past the limit.
                    for (int i = 0; i < 40000; ++i)
                        root->add(label(QString::number(i)));
                    fake.addWindow(kPid, root, true);
                },
            .texts =
                [] {
                    QStringList list;
                    // The window takes one of the 30,000 places, which leaves 29,999 for labels:
                    // "0" to "29998".
                    for (int i = 0; i < 29999; ++i)
                        list.append(QString::number(i));
                    return list;
                }(),
            .elements = 30000,
        };

        QTest::newRow("a column and everything under it are skipped") << Case {
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window();
                    // The column has a value and a title of its own, so the row would also fail if
                    // just its children were skipped.
                    auto column = root->add(std::make_shared<FakeElement>(
                        WorkMemoryAXReader::kColumnRole, QStringLiteral("column value"), QStringLiteral("Column")));
                    // add() returns the child it added, so "deeper" sits under "cell", not beside
                    // it. Neither is counted: the 3 elements are the window, the column and
                    // "after".
                    column->add(label(QStringLiteral("cell")))->add(label(QStringLiteral("deeper")));
                    root->add(label(QStringLiteral("after")));
                    fake.addWindow(kPid, root, true);
                },
            .texts = {"after"},
            .elements = 3,
        };

        // A toolkit's menu bar, an open popup menu and a stray menu item are
        // furniture, not content; a menu's label elsewhere is still read.
        QTest::newRow("menus and everything under them are skipped") << Case {
            .setUp =
                [](FakeAccessibility &fake) {
                    // Six elements are counted: the window, the menu bar, "Renewal notes", the
                    // popup menu, "Quit" and the label "File". The "File" menu, its two items and
                    // "Paste" lie under skipped elements and are never reached.
                    auto root = window();
                    auto bar = root->add(std::make_shared<FakeElement>(QStringLiteral("menu bar"), Value {}));
                    auto file = bar->add(
                        std::make_shared<FakeElement>(QStringLiteral("menu"), Value {}, QStringLiteral("File")));
                    file->add(std::make_shared<FakeElement>(QStringLiteral("menu item"), Value {},
                                                            QStringLiteral("Open Recent")));
                    file->add(std::make_shared<FakeElement>(QStringLiteral("check menu item"), Value {},
                                                            QStringLiteral("Word Wrap")));
                    root->add(label(QStringLiteral("Renewal notes")));
                    root->add(std::make_shared<FakeElement>(QStringLiteral("popup menu"), Value {}))
                        ->add(std::make_shared<FakeElement>(QStringLiteral("radio menu item"), Value {},
                                                            QStringLiteral("Paste")));
                    root->add(
                        std::make_shared<FakeElement>(QStringLiteral("menu item"), Value {}, QStringLiteral("Quit")));
                    // Has the same text as the menu above, which shows that the role decides what
                    // is skipped, not the wording.
                    root->add(label(QStringLiteral("File")));
                    fake.addWindow(kPid, root, true);
                },
            .texts = {"Renewal notes", "File"},
            .elements = 6,
        };

        QTest::newRow("immediate repeats dropped, later repeats kept") << Case {
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window();
                    // One element offering the same text three times. These and the next label's
                    // collapse into a single "same"; after "other" the text counts as new again,
                    // giving three texts from five elements.
                    root->add(std::make_shared<FakeElement>(QStringLiteral("text"), QStringLiteral("same"),
                                                            QStringLiteral("same"), QStringLiteral("same")));
                    root->add(label(QStringLiteral("same")));
                    root->add(label(QStringLiteral("other")));
                    root->add(label(QStringLiteral("same")));
                    fake.addWindow(kPid, root, true);
                },
            .texts = {"same", "other", "same"},
            .elements = 5,
        };

        QTest::newRow("browser: empty document address, the second web area's address") << Case {
            .bundleId = QStringLiteral("Google-Chrome"),
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window(QStringLiteral("Docs"));
                    // An empty string is not an address, so the search must go on past the window
                    // to the web areas, and past the first of those, which has none.
                    root->address = QString();
                    root->add(webArea({}))->add(label(QStringLiteral("first page")));
                    root->add(webArea(QStringLiteral("https://second.example/page")));
                    // A later address must not replace the one already found.
                    root->add(webArea(QStringLiteral("https://third.example/")));
                    fake.addWindow(kPid, root, true);
                },
            .texts = {"Docs", "first page"},
            .elements = 5,
            .hasWebArea = true,
            .url = QStringLiteral("https://second.example/page"),
        };

        QTest::newRow("browser: the window's own address wins") << Case {
            .bundleId = QStringLiteral("org.mozilla.firefox"),
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window();
                    // The web area is still walked, so hasWebArea is true although its address
                    // loses to the window's.
                    root->address = QStringLiteral("https://window.example/");
                    root->add(webArea(QStringLiteral("https://area.example/")));
                    fake.addWindow(kPid, root, true);
                },
            .elements = 2,
            .hasWebArea = true,
            .url = QStringLiteral("https://window.example/"),
        };

        QTest::newRow("browser without any address") << Case {
            .bundleId = QStringLiteral("firefox-esr"),
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window();
                    // A missing address does not cost the reading: the page's text is kept and the
                    // url stays unset.
                    root->add(webArea({}))->add(label(QStringLiteral("page text")));
                    fake.addWindow(kPid, root, true);
                },
            .texts = {"page text"},
            .elements = 3,
            .hasWebArea = true,
        };

        QTest::newRow("a web view in another application gives no address") << Case {
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window();
                    // Both the window and the web area have an address here, so it is the bundle
                    // id alone that keeps the url unset.
                    root->address = QStringLiteral("https://window.example/");
                    root->add(webArea(QStringLiteral("https://help.example/")));
                    fake.addWindow(kPid, root, true);
                },
            .elements = 2,
            .hasWebArea = true,
        };

        QTest::newRow("no focused window") << Case {
            .setUp = [](FakeAccessibility &fake) { fake.addWindow(kPid, window(QStringLiteral("Other")), false); },
            .reads = false,
        };

        QTest::newRow("no active window: the one named like the desktop's window") << Case {
            .setUp =
                [](FakeAccessibility &fake) {
                    // Added first, so a reader that simply took the first window would return
                    // "Other".
                    fake.addWindow(kPid, window(QStringLiteral("Other")), false);
                    fake.addWindow(kPid, window(QStringLiteral("Fixture window")), false);
                },
            .texts = {"Fixture window"},
            .elements = 1,
        };

        QTest::newRow("no bundle id") << Case {
            .bundleId = QString(),
            .setUp = [](FakeAccessibility &fake) { fake.addWindow(kPid, window(QStringLiteral("Title")), true); },
            .reads = false,
        };

        QTest::newRow("five values: skipped with its children, still counted") << Case {
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window();
                    auto broken = root->add(label(QStringLiteral("hidden")));
                    // The element is counted when it is reached and then dropped, so the total is
                    // the window, this one and "shown"; the label under it is never visited.
                    broken->valueCount = 5;
                    broken->add(label(QStringLiteral("also hidden")));
                    root->add(label(QStringLiteral("shown")));
                    fake.addWindow(kPid, root, true);
                },
            .texts = {"shown"},
            .elements = 3,
        };

        QTest::newRow("hidden: skipped with its children, still counted") << Case {
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window();
                    root->add(label(QStringLiteral("shown")));
                    auto menu = root->add(std::make_shared<FakeElement>(QStringLiteral("menu"), Value {},
                                                                        QStringLiteral("Recent files")));
                    // Counted like any reached element: window, "shown", the menu and "after" make
                    // 4, while "notes.txt" is left out.
                    menu->hidden = true;
                    menu->add(label(QStringLiteral("notes.txt")));
                    root->add(label(QStringLiteral("after")));
                    fake.addWindow(kPid, root, true);
                },
            .texts = {"shown", "after"},
            .elements = 4,
        };

        QTest::newRow("a failed request skips the element, numbers are ignored") << Case {
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window();
                    auto failing = root->add(label(QStringLiteral("unread")));
                    // A failure ends this branch but not the walk. The slider after it is still
                    // read, giving 3 elements with the window.
                    failing->fails = true;
                    failing->add(label(QStringLiteral("under it")));
                    // The value is neither text nor empty, so it yields nothing, but the element's
                    // title is still taken.
                    root->add(std::make_shared<FakeElement>(QStringLiteral("slider"), OtherValue {},
                                                            QStringLiteral("Volume")));
                    fake.addWindow(kPid, root, true);
                },
            .texts = {"Volume"},
            .elements = 3,
        };

        QTest::newRow("a slow element ends the walk after 3 seconds") << Case {
            .setUp =
                [](FakeAccessibility &fake) {
                    auto root = window();
                    root->add(label(QStringLiteral("before")));
                    auto slow = root->add(label(QStringLiteral("slow answer")));
                    // Longer than the 3 second limit. The answer that used up the time is kept,
                    // and the walk stops before the next element, so 3 are counted and the latency
                    // is 3.5.
                    slow->stall = std::chrono::milliseconds(3500);
                    root->add(label(QStringLiteral("never asked")));
                    fake.addWindow(kPid, root, true);
                },
            .texts = {"before", "slow answer"},
            .elements = 3,
            .latency = 3.5,
        };
    }

    // Runs one row: builds its elements, reads the window once and compares the texts, counts,
    // address and latency.
    void reads()
    {
        QFETCH(Case, test);
        ph::ManualClock clock;
        FakeAccessibility fake;
        // A stall moves the manual clock instead of sleeping, which keeps the run quick and the
        // latency exact. The clock is declared before the fake because this function refers to it.
        fake.setStall([&clock](std::chrono::milliseconds wait) { clock.advance(wait); });
        test.setUp(fake);

        const auto reading = WorkMemoryAXReader::readFocusedWindow(application(test.bundleId), fake, clock);
        QCOMPARE(reading.has_value(), test.reads);
        // Only rows that expect no reading get here without one, since the comparison above has
        // already failed the others.
        if (!reading)
            return;
        QCOMPARE(texts(reading->nodes), test.texts);
        QCOMPARE(reading->stats.nodes, test.elements);
        QCOMPARE(reading->stats.hasWebArea, test.hasWebArea);
        QCOMPARE(reading->url, test.url);
        QCOMPARE(reading->latency, test.latency);
        // Recounted from the nodes in graphemes, not QChars, so a character made of several code
        // units counts once. Dropped repeats are not in the nodes and so add nothing.
        qint64 chars = 0;
        for (const CapturedNode &node : reading->nodes)
            chars += graphemeCount(node.text);
        QCOMPARE(reading->stats.chars, chars);
        // The reader has to set its own timeout on the layer, as otherwise one unresponsive
        // application could hold a request for as long as the layer's default allows.
        QCOMPARE(fake.messagingTimeout(), WorkMemoryAXReader::kMessagingTimeout);
    }

    // What the nodes say about an element: the window's title, roles in the
    // redactor's names, and secret fields marked so their text is dropped.
    void rolesAndTitle()
    {
        FakeAccessibility fake;
        auto root = window(QStringLiteral("Sign in"));
        auto page = root->add(webArea({}));
        // Secret by its role alone; it has no title that would give it away.
        page->add(FakeElement::text(kPasswordTextRole, QStringLiteral("hunter2")));
        auto key = page->add(FakeElement::text(QStringLiteral("text"), QStringLiteral("sk-live-1234")));
        // Here the role is an ordinary text field and the title marks it as secret. Both nodes
        // made from the element, value and title, are expected to carry the secure subrole.
        key->title = QStringLiteral("API key");
        key->subrole = kEditableSubrole;
        // A plain label that names a secret is not a field holding one, so it must stay unmarked.
        auto tokenLabel = page->add(label(QStringLiteral("Token")));
        auto plain = page->add(FakeElement::text(QStringLiteral("text"), QStringLiteral("hello")));
        // The counterpart to the key field: editable as well, but its title is harmless, so the
        // nodes have no subrole.
        plain->subrole = kEditableSubrole;
        plain->title = QStringLiteral("Subject");
        fake.addWindow(kPid, root, true);

        const auto reading = WorkMemoryAXReader::readFocusedWindow(application("org.example.Mail"), fake);
        QVERIFY(reading);
        QCOMPARE(reading->windowTitle, QStringLiteral("Sign in"));
        // An element's value comes before its title. The web area has no text and so gives no
        // node, though it is still noted in the stats.
        const QList<CapturedNode> expected {
            {"frame", std::nullopt, "Sign in"},       {"password text", kSecureSubrole, "hunter2"},
            {"text", kSecureSubrole, "sk-live-1234"}, {"text", kSecureSubrole, "API key"},
            {"label", std::nullopt, "Token"},         {"text", std::nullopt, "hello"},
            {"text", std::nullopt, "Subject"},
        };
        QCOMPARE(reading->nodes, expected);
        QVERIFY(reading->stats.hasWebArea);
        // The nodes still hold the secrets, as the list above shows; flattening is the step that
        // drops the marked ones. Checking for "hello" makes sure it does not drop everything.
        const auto flattened = flattenCapturedNodes(reading->nodes);
        QVERIFY(!flattened.text.contains("hunter2"));
        QVERIFY(!flattened.text.contains("sk-live"));
        QVERIFY(flattened.text.contains("hello"));
    }

    // Matching ignores case but is not by prefix: a shortened id and a known id with further parts
    // added are both refused, as is an empty one. The id is passed as the message so a failure
    // names it.
    void browserIds()
    {
        for (const char *id : {"com.google.chrome", "COM.Google.Chrome.Canary", "com.vivaldi.vivaldi", "firefox",
                               "google-chrome", "chromium", "brave-browser", "vivaldi-stable"})
            QVERIFY2(WorkMemoryAXReader::isBrowser(QString::fromLatin1(id)), id);
        for (const char *id : {"com.google.chrom", "com.google.chrome.dev.extra", "org.example.editor", ""})
            QVERIFY2(!WorkMemoryAXReader::isBrowser(QString::fromLatin1(id)), id);
    }

    // Five steps, one delivery: events before observe(), from another process and after
    // stopObserving() are dropped. Nothing waits for the event loop, so the fake must deliver
    // within sendEvent().
    void events()
    {
        FakeAccessibility fake;
        QList<std::pair<qint32, EventKind>> seen;
        connect(&fake, &Accessibility::eventArrived, this, [&seen](qint32 pid, EventKind kind) {
            seen.append({pid, kind});
        });
        fake.sendEvent(kPid, EventKind::TextChanged);
        fake.observe(kPid);
        fake.sendEvent(kPid, EventKind::TextChanged);
        fake.sendEvent(kPid + 1, EventKind::FocusChanged);
        fake.stopObserving();
        fake.sendEvent(kPid, EventKind::WindowCreated);
        QCOMPARE(seen, (QList<std::pair<qint32, EventKind>> {{kPid, EventKind::TextChanged}}));
    }

    // The coordinator's window source over the layer: trust and its changes,
    // readings, and events of the observed process only.
    void windowSource()
    {
        auto owned = std::make_unique<FakeAccessibility>();
        // The source takes over the fake, so this reference is the test's remaining way to steer
        // it and is valid for as long as the source lives.
        FakeAccessibility &fake = *owned;
        WorkMemoryAccessibilitySource source(std::move(owned));
        QSignalSpy trust(&source, &WorkMemoryWindowSource::trustChanged);
        QVERIFY(!source.isTrusted());
        fake.setEnableSucceeds(false);
        // Starts empty to tell "not answered yet" from "refused"; the answer may come later, so
        // the test waits for it.
        std::optional<bool> enabled;
        source.enable([&enabled](bool ok) { enabled = ok; });
        QTRY_VERIFY(enabled.has_value());
        QVERIFY(!*enabled);
        QVERIFY(!source.isTrusted());
        fake.setEnableSucceeds(true);
        source.enable([&enabled](bool ok) { enabled = ok; });
        QTRY_VERIFY(source.isTrusted());
        // One change in total: the refused attempt must not have announced any.
        QCOMPARE(trust.count(), 1);

        fake.addWindow(kPid, window(QStringLiteral("Notes")), true);
        const auto reading = source.readFocusedWindow(application("org.example.Notes"));
        QVERIFY(reading);
        QCOMPARE(reading->windowTitle, QStringLiteral("Notes"));

        int events = 0;
        source.observe(kPid, [&events] { ++events; });
        fake.sendEvent(kPid, EventKind::TextChanged);
        fake.sendEvent(kPid + 1, EventKind::TextChanged);
        QCOMPARE(events, 1);
        int others = 0;
        // Observing another process replaces the first one. The first counter stays at 1 although
        // its process sends another event.
        source.observe(kPid + 1, [&others] { ++others; });
        fake.sendEvent(kPid, EventKind::NameChanged);
        fake.sendEvent(kPid + 1, EventKind::WindowCreated);
        QCOMPARE(events, 1);
        QCOMPARE(others, 1);
        source.stopObserving();
        // From the process observed last, so it would have been counted had observing not stopped.
        fake.sendEvent(kPid + 1, EventKind::FocusChanged);
        QCOMPARE(others, 1);
    }
};

// Everything runs on the in-memory layer, so no display is needed, but there is still an event
// loop for the waits in windowSource().
QTEST_GUILESS_MAIN(TestAXReader)
#include "tst_axreader.moc"
