// The recorder widget's forms drawn offscreen through their root over a real
// widget controller and a recording's published values: which form each
// mode shows, the readouts' rules (share of talk, level bars, the expanded
// card's state words, the summary card's body), transcript rows that keep
// their items while the card updates, the controls, and a picture of every
// form and state in build/screenshots/recorderui (each must show something,
// and no QML warning or unknown symbol may appear).

#include "core/Clock.h"
#include "design/Theme.h"
#include "FakeRecording.h"
#include "intelligence/OrvoSignalsModel.h"
#include "recorder/CallKindStore.h"
#include "recorder/OrvoStores.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderUi.h"
#include "support/QuickItems.h"
#include "support/StalledModelHost.h"
#include "support/WaitUntilStill.h"
#include "support/WindowPictures.h"

#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <optional>

// Mounts the recorder widget's QML in a real window and compares what it shows with values set
// from C++. A test fills a Widget (stores, controller, fake recording), which installs pointers to
// its members in the RecorderUi singleton. It then builds the view with showRoot, or with show for
// a lone element, and reads items back by object name. The Widget has to exist before the view and
// outlive it, because the QML reads the installed services. State set before the view is built
// needs no publish(), while later changes to the recording's fields are announced with it. The
// plugins are imported by macro so that a static build links them in and the QML imports below
// resolve.
Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_RecorderUIPlugin)

using namespace ph;
using namespace ph::recorderui;
using Kind = recorder::OrvoWidgetMode::Kind;
using Speaker = test::FakeRecording::Speaker;

namespace {

// Milliseconds, as an upper bound for the polling checks. They return as soon as the condition
// holds, so a large value costs time only when a test fails.
constexpr int kWait = 10'000;

// The root on the desk colour, as large as the form it shows.
const QByteArray kRootHost = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.RecorderUI

Rectangle {
    id: host
    property var recording: null
    color: Theme.phShellDesk
    width: Math.max(160, widgetRoot.implicitWidth + 40)
    height: Math.max(60, widgetRoot.implicitHeight + 40)
    OrvoWidgetRoot {
        id: widgetRoot
        objectName: "widgetRoot"
        x: 20
        y: 20
        coordinator: host.recording
    }
}
)";

// One element on white.
QByteArray elementHost(const QByteArray &type)
{
    // The type name is spliced in front of the braces, so "OrvoTalkRatio" becomes one
    // OrvoTalkRatio element with the object name "element". The tests find it by that name and set
    // its properties afterwards. The host takes its size from the element's implicit size plus a
    // margin of 10 on every side.
    return QByteArray(R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.RecorderUI

Rectangle {
    color: "white"
    width: element.implicitWidth + 20
    height: element.implicitHeight + 20
    )") + type
        + R"( { id: element; objectName: "element"; x: 10; y: 10 }
}
)";
}

QColor hex(const char *value)
{
    return QColor(QLatin1String(value));
}

// The colours the talk ratio is expected to show, written as literals and not read from Theme. A
// change of palette therefore fails talkRatio until these values are changed with it.
const QColor kSuccess = hex("#3F7D62");
const QColor kAccent = hex("#1A1A17");
const QColor kMuted = hex("#5C5952");
const QColor kDim = hex("#6A6760");
const QColor kFill = hex("#EAE7DF");

// The process's objects as the root reads them, made anew per test.
struct Widget
{
    // The folder is declared before the thread store because members are built in order of
    // declaration and the store is given its path. Destruction runs the other way round, so the
    // store goes before its folder is removed.
    QTemporaryDir dir;
    ManualClock clock;
    recorder::OrvoThreadStore threads {dir.path()};
    recorder::CallKindStore callKind;
    test::FakeRecording recording;
    intelligence::OrvoSignalsModel signalRows;
    OrvoWidgetController controller;

    Widget()
    {
        // The signal rows work on the same lines model that the transcript shows, so a line added
        // to the recording can turn up in both.
        signalRows.setLines(recording.linesModel());
        // The services hold plain pointers to this object's members, and a later install replaces
        // the whole set. The model manager is left unset here; modelDownload installs a second set
        // that has one.
        RecorderUi::Services services;
        services.controller = &controller;
        services.callKind = &callKind;
        services.liveSignals = &signalRows;
        services.threads = &threads;
        services.clock = &clock;
        RecorderUi::instance().install(services);
    }
    // The destructor's body runs before the members are destroyed, so the singleton lets go of the
    // pointers while they still point at live objects. Tests declare the Widget before the view,
    // which makes the view go first and keeps the QML from outliving its services.
    ~Widget() { RecorderUi::instance().install({}); }

    // For the modes that need no data of their own. Armed with a brief, and error with its text,
    // are set on the controller through their own factories, and the summary card with content
    // goes through showCard.
    void set(Kind kind) { controller.setMode(recorder::OrvoWidgetMode::of(kind), false); }

    recorder::OrvoBrief brief()
    {
        // Not a plain getter: besides returning the brief it merges the four open threads into the
        // store. The ids run from acme|0 to acme|3, and tests use them to look up or resolve a
        // thread, so the order of the texts matters.
        recorder::OrvoBrief made;
        made.company = {QStringLiteral("acme.com"), QStringLiteral("Acme")};
        made.meetingOrdinal = 12;
        // Counted back from the manual clock, which is also the clock the widget is given, so the
        // heading reads "3 days ago" whatever the real date is.
        made.lastMeetingDate = clock.now().addDays(-3);
        made.lastRecap = {QStringLiteral("Agreed on a two-week pilot with the support team"),
                          QStringLiteral("Legal wants the data processing terms before signing"),
                          QStringLiteral("A third line that does not show")};
        made.people = {{QStringLiteral("Dana Ruiz"), 4, false},
                       {QStringLiteral("Lee Park"), 0, true},
                       {QStringLiteral("Sam Cole"), 2, false}};
        made.agenda = QStringLiteral("Pilot review and next steps");
        const QStringList texts = {QStringLiteral("Send the security questionnaire answers"),
                                   QStringLiteral("Share the pilot success criteria"),
                                   QStringLiteral("Confirm the seat count for the support team"),
                                   QStringLiteral("Loop in their procurement contact")};
        // One owner for each text, matched by index in the loop below. A text added without an
        // owner would make owners.at(i) run past the end of the list.
        const QList<recorder::OrvoThread::Owner> owners
            = {recorder::OrvoThread::Owner::You, recorder::OrvoThread::Owner::Them, recorder::OrvoThread::Owner::You,
               recorder::OrvoThread::Owner::Unknown};
        for (int i = 0; i < texts.size(); ++i) {
            recorder::OrvoThread thread;
            thread.id = QStringLiteral("acme|%1").arg(i);
            thread.companyKey = made.company.key;
            thread.text = texts.at(i);
            thread.owner = owners.at(i);
            thread.updatedAt = clock.now().addDays(-3);
            made.openThreads.append(thread);
        }
        // The store must know the threads before a test changes or reads their state by id:
        // briefCardResolves reads acme|0 back from it, and the pictures resolve acme|3 in it.
        threads.merge(made.openThreads);
        return made;
    }

    void conversation()
    {
        // The first line names North Star, which is the competitor set at the end, and the third
        // carries a price. Together they give the signals area something to show;
        // controlsStayPutAsLinesArrive waits for that area after calling this.
        recording.addLine(Speaker::Them,
                          QStringLiteral("Thanks for making the time. We looked at North Star last "
                                         "quarter but the rollout stalled."));
        recording.addLine(Speaker::Me, QStringLiteral("What got in the way of the rollout on your side?"));
        recording.addLine(Speaker::Them,
                          QStringLiteral("Mostly onboarding. Their quote came in at $1,500 a seat, which is a lot "
                                         "for a team that never really used it, and the admin tools were thin."));
        recording.addLine(Speaker::Me, QStringLiteral("That helps. Let me show you how we handle onboarding."));
        signalRows.setCompetitors({QStringLiteral("North Star")});
    }
};

} // namespace

class TestOrvoWidgetViews : public QObject
{
    Q_OBJECT

private:
    // Builds the host from source text, shows it and waits until the window is exposed. Null comes
    // back when the QML does not compile, when no object can be created or when the window never
    // shows, so callers check the view before using it.
    std::unique_ptr<QQuickView> show(const QByteArray &source, const QVariantMap &properties = {})
    {
        auto view = std::make_unique<QQuickView>();
        view->setColor(Qt::white);
        // The modules' QML lives in the program's resources, so the engine has to search there to
        // resolve the Parleyhound imports.
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        component.setData(source, QUrl(QStringLiteral("file:orvohost.qml")));
        if (!component.isReady()) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        // The properties are given at creation, so bindings see the recording from their first
        // evaluation. Set afterwards, the root would first be built with the host's null
        // recording, and a warning raised by that would fail cleanup().
        std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
        if (!root)
            return nullptr;
        // The view takes ownership of the root object here, which is why the unique_ptr releases
        // it. The source address stays empty because the content comes from a byte array.
        view->setContent(QUrl(), &component, root.release());
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    std::unique_ptr<QQuickView> showRoot(Widget &w)
    {
        // The recording is passed as a QObject pointer inside a QVariant, which is what the host's
        // var property can hold. The view does not own it; it belongs to the Widget.
        return show(kRootHost, {{QStringLiteral("recording"), QVariant::fromValue<QObject *>(&w.recording)}});
    }

    static QQuickItem *item(QQuickView &view, const QString &name)
    {
        // Null means that no visible item has the name. Tests rely on this both ways: a non-null
        // result shows that a form is up, and a null one that a part is hidden.
        return test::findVisibleItem(view.rootObject(), name);
    }

    static QString text(QQuickView &view, const QString &name)
    {
        QQuickItem *found = item(view, name);
        // A missing item gives a text that names it, such as "<stateWord not shown>", so a failed
        // comparison says what was absent and nothing is read through a null pointer.
        return found ? found->property("text").toString() : QStringLiteral("<%1 not shown>").arg(name);
    }

    static QColor colour(QQuickView &view, const QString &name)
    {
        QQuickItem *found = item(view, name);
        // A missing item gives an invalid QColor, which differs from the expected colours above,
        // so the comparison fails without a separate null check.
        return found ? found->property("color").value<QColor>() : QColor();
    }

    // The transcript rows that are fully shown, in the order of the item tree. The tests take the
    // last one as the newest line, so they depend on the rows being children in transcript order.
    static QList<QQuickItem *> rows(QQuickView &view)
    {
        QList<QQuickItem *> found;
        // A std::function, because the lambda has to call itself by name to go down the tree.
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            // The opacity limit leaves out rows that are still fading in or out. While one row
            // replaces another the list can therefore be shorter or longer than four for a moment,
            // which is why the tests poll its size.
            if (at->objectName().startsWith(u"line:") && at->isVisible() && at->opacity() > 0.99)
                found.append(at);
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(view.rootObject());
        return found;
    }

    static QQuickItem *rowNamed(QQuickView &view, const QString &name)
    {
        const QList<QQuickItem *> shown = rows(view);
        const auto found = std::find_if(shown.cbegin(), shown.cend(),
                                        [&name](QQuickItem *row) { return row->objectName() == name; });
        // Null until the row is in the tree and almost fully opaque, since the search goes through
        // rows(). A caller that polls this also waits for the fade to end.
        return found == shown.cend() ? nullptr : *found;
    }

    static void click(QQuickView &view, const QString &name)
    {
        QQuickItem *target = item(view, name);
        // A failed check returns from this helper and not from the test that called it. The test
        // goes on and meets the missing effect of the click at its next check.
        QVERIFY2(target, qPrintable(name));
        // The centre is worked out once and the click is sent to that point, so a target still
        // moving in its entrance could have left the spot by then.
        QVERIFY(test::waitUntilStill(target));
        // The mouse event takes window coordinates, while the item's own width and height are
        // local to it. Mapping the middle to the scene joins the two.
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre);
    }

    void snapshot(QQuickView &view, const QString &name)
    {
        // A fixed wait, since a picture has no single condition to poll for. An animation made
        // longer than 400 ms would be caught half way.
        QTest::qWait(400); // the entrances and moves end
        const QImage image = view.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        QVERIFY(image.save(test::screenshotDir() + QStringLiteral("/widget-") + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        // A failure here stops the whole run before the first test. Without the bundled fonts the
        // texts would be laid out in another font, and the pictures would change with it.
        QVERIFY(design::registerBundledFonts() > 0);
        m_warnings.emplace();
    }

    // Runs before every data row and not just every test function, so a message from one row is
    // not charged to the next.
    void init() { test::QmlWarnings::seen().clear(); }

    // Any QML message seen during the row fails it, even when the row's own checks passed. The
    // messages are joined so that the failure prints them in full.
    void cleanup() { QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n'))); }

    // Each mode shows its one form; off shows nothing and takes no space.
    void oneFormPerMode_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("form");
        // An empty form name stands for no form at all; the test then expects a count of 0 and a
        // root of size 0 by 0.
        QTest::newRow("off") << Kind::Off << QString();
        QTest::newRow("armed") << Kind::Armed << "detectedBar";
        QTest::newRow("error") << Kind::Error << "errorBar";
        QTest::newRow("recording") << Kind::Recording << "shieldRecording";
        QTest::newRow("expanded") << Kind::Expanded << "expandedCard";
        QTest::newRow("processing") << Kind::Processing << "processingBar";
        QTest::newRow("summary") << Kind::SummaryReady << "summaryCard";
        QTest::newRow("share hidden") << Kind::ShareHidden << "shareHidden";
    }

    void oneFormPerMode()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, form);
        Widget w;
        auto view = showRoot(w);
        QVERIFY(view);
        QQuickItem *root = item(*view, QStringLiteral("widgetRoot"));
        QVERIFY(root);
        // Processing comes first so that the tested mode is reached from another form with the
        // view already up. For Off this means that a form which was showing has to go, and not
        // merely that nothing ever appeared.
        w.controller.setMode(recorder::OrvoWidgetMode::of(Kind::Processing), true);
        w.controller.setMode(recorder::OrvoWidgetMode::of(kind), true);
        const QStringList forms = {"detectedBar",   "errorBar",    "shieldRecording", "expandedCard",
                                   "processingBar", "summaryCard", "shareHidden"};
        // Polled because the old form and the new one may both be visible during the change.
        // Counting over the full list catches a form left behind, which a look at the expected one
        // alone would miss.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::count_if(forms.begin(), forms.end(), [&](const QString &name) { return item(*view, name) != nullptr; })
                == (form.isEmpty() ? 0 : 1),
            kWait);
        if (form.isEmpty()) {
            QCOMPARE(root->implicitWidth(), 0.0);
            QCOMPARE(root->implicitHeight(), 0.0);
            return;
        }
        QQuickItem *shown = item(*view, form);
        QVERIFY(shown);
        // The root has to take the size of the form it shows, since the host, and with it the
        // window's content, is sized from the root. The width is polled while it settles, and the
        // height must then match at once.
        QTRY_COMPARE_WITH_TIMEOUT(root->implicitWidth(), shown->implicitWidth(), kWait);
        QCOMPARE(root->implicitHeight(), shown->implicitHeight());
    }

    void talkRatio_data()
    {
        QTest::addColumn<int>("youPct");
        QTest::addColumn<bool>("hasSignal");
        QTest::addColumn<bool>("micDead");
        QTest::addColumn<QString>("you");
        QTest::addColumn<QString>("them");
        QTest::addColumn<QColor>("youColour");
        QTest::addColumn<QColor>("partColour");
        QTest::addColumn<double>("partWidth");
        // The rows stand on both sides of the limits of a balanced talk: 25 and 55 are still
        // green, 24 and 56 are not. The expected width is the share of 104 less 1, so 25 gives 104
        // * 0.25 - 1 = 25 and 24 gives 23.96.
        QTest::newRow("24") << 24 << true << false << "You 24%"
                            << "Them 76%" << kMuted << kAccent << 104 * 0.24 - 1;
        QTest::newRow("25") << 25 << true << false << "You 25%"
                            << "Them 75%" << kSuccess << kSuccess << 25.0;
        QTest::newRow("55") << 55 << true << false << "You 55%"
                            << "Them 45%" << kSuccess << kSuccess << 104 * 0.55 - 1;
        QTest::newRow("56") << 56 << true << false << "You 56%"
                            << "Them 44%" << kMuted << kAccent << 104 * 0.56 - 1;
        // The formula would give 0 - 1 = -1 here, so the row checks the least width of 6 that
        // keeps a sliver of the bar in view.
        QTest::newRow("0 keeps 6") << 0 << true << false << "You 0%"
                                   << "Them 100%" << kMuted << kAccent << 6.0;
        QTest::newRow("100") << 100 << true << false << "You 100%"
                             << "Them 0%" << kMuted << kAccent << 103.0;
        // A share of 40 is set but must not leak through: without a signal both labels show a
        // dash, and the part has width 0 and the neutral fill.
        QTest::newRow("no signal") << 40 << false << false << "You —"
                                   << "Them —" << kMuted << kFill << 0.0;
        // The empty texts and colours are fillers. With a dead microphone the test returns before
        // it compares them.
        QTest::newRow("mic dead") << 40 << true << true << QString() << QString() << QColor() << QColor() << 0.0;
    }

    void talkRatio()
    {
        QFETCH(int, youPct);
        QFETCH(bool, hasSignal);
        QFETCH(bool, micDead);
        QFETCH(QString, you);
        QFETCH(QString, them);
        QFETCH(QColor, youColour);
        QFETCH(QColor, partColour);
        QFETCH(double, partWidth);
        auto view = show(elementHost("OrvoTalkRatio"));
        QVERIFY(view);
        QQuickItem *ratio = item(*view, QStringLiteral("element"));
        ratio->setProperty("youPct", youPct);
        ratio->setProperty("hasSignal", hasSignal);
        ratio->setProperty("micDead", micDead);
        QCOMPARE(item(*view, QStringLiteral("micWarning")) != nullptr, micDead);
        // The warning takes the place of the readout, so the label and the bar must be gone even
        // though hasSignal is true in this row.
        if (micDead) {
            QVERIFY(!item(*view, QStringLiteral("youLabel")));
            QVERIFY(!item(*view, QStringLiteral("youPart")));
            return;
        }
        QCOMPARE(text(*view, QStringLiteral("youLabel")), you);
        QCOMPARE(text(*view, QStringLiteral("themLabel")), them);
        QCOMPARE(colour(*view, QStringLiteral("youLabel")), youColour);
        QCOMPARE(colour(*view, QStringLiteral("themLabel")), kDim);
        QCOMPARE(colour(*view, QStringLiteral("themPart")), kFill);
        // Looked up with findItem and not through the helper for visible items, because the row
        // without a signal expects a part of width 0.
        QQuickItem *part = test::findItem(view->rootObject(), QStringLiteral("youPart"));
        QCOMPARE(part->property("color").value<QColor>(), partColour);
        // Polled with a tolerance: the width may still be on its way from the value it had before
        // the properties were set, and the expected numbers are not whole.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(part->width() - partWidth) < 0.01, kWait);
        QVERIFY(item(*view, QStringLiteral("midTick")));
    }

    // The bars of the newest level: width and base height from the maximum
    // height, heights from each bar's band and gain.
    void waveform_data()
    {
        QTest::addColumn<double>("maxHeight");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("barWidth");
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<QList<double>>("opacities");
        // With no level the bars rest at 0.4 of the maximum height, 0.4 * 16 = 6.4. Their width
        // fits 0.28 of it, 0.28 * 16 = 4.48.
        QTest::newRow("16, none") << 16.0 << 0.0 << 4.48 << QList<double> {6.4, 6.4, 6.4}
                                  << QList<double> {0.3, 0.3, 0.3};
        // At this size 0.28 * 8 would be 2.24, so the row checks the least bar width of 3. The
        // resting height still follows the size: 0.4 * 8 = 3.2.
        QTest::newRow("8, none") << 8.0 << 0.0 << 3.0 << QList<double> {3.2, 3.2, 3.2} << QList<double> {0.3, 0.3, 0.3};
        // A full level adds each bar's gain times the room above the base, 16 - 6.4 = 9.6. The
        // gains 0.7, 1.0 and 0.9 give 13.12, 16 and 15.04, so the middle bar alone reaches the
        // maximum.
        QTest::newRow("16, full") << 16.0 << 1.0 << 4.48 << QList<double> {6.4 + 0.7 * 9.6, 16.0, 6.4 + 0.9 * 9.6}
                                  << QList<double> {1.0, 1.0, 1.0};
        // Half of the second band.
        QTest::newRow("16, middle") << 16.0 << 0.495 << 4.48 << QList<double> {6.4 + 0.7 * 9.6, 6.4 + 0.5 * 9.6, 6.4}
                                    << QList<double> {1.0, 0.6, 0.3};
    }

    void waveform()
    {
        QFETCH(double, maxHeight);
        QFETCH(double, level);
        QFETCH(double, barWidth);
        QFETCH(QList<double>, heights);
        QFETCH(QList<double>, opacities);
        auto view = show(elementHost("OrvoWaveform"));
        QVERIFY(view);
        QQuickItem *wave = item(*view, QStringLiteral("element"));
        wave->setProperty("maxHeight", maxHeight);
        wave->setProperty("level", level);
        QCOMPARE(wave->height(), maxHeight);
        for (int i = 0; i < 3; ++i) {
            QQuickItem *bar = test::findItem(wave, QStringLiteral("bar%1").arg(i));
            QVERIFY(bar);
            // The width follows from the maximum height and is compared at once, while the height
            // and opacity below follow the level and are polled until they arrive.
            QVERIFY2(qAbs(bar->width() - barWidth) < 0.001, qPrintable(QString::number(bar->width())));
            QTRY_VERIFY2_WITH_TIMEOUT(qAbs(bar->height() - heights.at(i)) < 0.01,
                                      qPrintable(QStringLiteral("bar %1: %2").arg(i).arg(bar->height())), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(bar->opacity() - opacities.at(i)) < 0.01, kWait);
        }
    }

    // The expanded card's state word, second line and shield follow the
    // paused and waiting flags; paused wins the word, waiting the line.
    void expandedStates_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shield");
        QTest::newRow("running") << false << false << "Recording"
                                 << "12:04"
                                 << "recording";
        QTest::newRow("waiting") << false << true << "Waiting for the call"
                                 << "Starts when someone speaks"
                                 << "armed";
        QTest::newRow("paused") << true << false << "Paused"
                                << "12:04"
                                << "paused";
        // Both flags at once show that the word and the line are chosen apart from each other: the
        // word and the shield come from the pause, the line from the waiting.
        QTest::newRow("paused while waiting") << true << true << "Paused"
                                              << "Starts when someone speaks"
                                              << "paused";
    }

    void expandedStates()
    {
        QFETCH(bool, paused);
        QFETCH(bool, awaiting);
        QFETCH(QString, word);
        QFETCH(QString, line);
        QFETCH(QString, shield);
        Widget w;
        // 724 seconds, which the second line shows as 12:04 unless the recording waits for speech.
        w.recording.elapsedSeconds = 12 * 60 + 4;
        w.recording.isPaused = paused;
        w.recording.awaitingSpeech = awaiting;
        w.set(Kind::Expanded);
        auto view = showRoot(w);
        QVERIFY(view);
        QQuickItem *card = item(*view, QStringLiteral("expandedCard"));
        QVERIFY(card);
        QCOMPARE(text(*view, QStringLiteral("stateWord")), word);
        QCOMPARE(text(*view, QStringLiteral("secondLine")), line);
        // The shield is searched for inside the card, so a shield belonging to another form cannot
        // answer for it.
        QCOMPARE(test::findItem(card, QStringLiteral("shield"))->property("status").toString(), shield);
        QCOMPARE(card->implicitWidth(), 440.0);
    }

    // The summary card's body by its content.
    void summaryBody_data()
    {
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("more");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // The placeholder shows when there is neither a headline nor an action. The rows after it
        // show that either of the two is enough to remove it.
        QTest::newRow("empty") << QString() << QStringList() << 0 << QStringList {"nothingCaptured"}
                               << QStringList {"headline", "nextSteps", "moreCount"};
        QTest::newRow("headline only") << "Pilot agreed for two weeks" << QStringList() << 0 << QStringList {"headline"}
                                       << QStringList {"nothingCaptured", "nextSteps", "moreCount"};
        QTest::newRow("actions only") << QString() << QStringList {"Send the terms"} << 0 << QStringList {"nextSteps"}
                                      << QStringList {"nothingCaptured", "headline", "moreCount"};
        QTest::newRow("more") << "Pilot agreed" << QStringList {"Send the terms", "Book the review"} << 3
                              << QStringList {"headline", "nextSteps", "moreCount"} << QStringList {"nothingCaptured"};
    }

    void summaryBody()
    {
        QFETCH(QString, headline);
        QFETCH(QStringList, actions);
        QFETCH(int, more);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        Widget w;
        // showCard both hands over the content and brings up the summary form, so no mode is set
        // before it. The braces fill the headline, the actions and the number of actions left out,
        // in that order.
        w.controller.showCard({headline, actions, more}, std::nullopt);
        auto view = showRoot(w);
        QVERIFY(view);
        QVERIFY(item(*view, QStringLiteral("summaryCard")));
        for (const QString &name : shown)
            QVERIFY2(item(*view, name), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!item(*view, name), qPrintable(name));
        if (more > 0)
            QCOMPARE(text(*view, QStringLiteral("moreCount")), QStringLiteral("+%1 more").arg(more));
        QCOMPARE(item(*view, QStringLiteral("summaryCard"))->implicitWidth(), 320.0);
    }

    // However long the transcript, four rows are laid out; the card's
    // updates keep them (the same items, not replayed), and a new line
    // brings one new row while the oldest shown one goes.
    void transcriptRowsKeepTheirItems()
    {
        Widget w;
        // Far more lines than fit, so a transcript that laid out a row for every line would fail
        // the count of four below.
        w.recording.addLines(2000);
        w.set(Kind::Expanded);
        auto view = showRoot(w);
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(rows(*view).size(), 4, kWait);
        // QPointer turns null when its item is destroyed. A row that was deleted and made anew
        // would then fail the comparison, even if the new item happened to get the old address.
        QList<QPointer<QQuickItem>> before;
        for (QQuickItem *row : rows(*view))
            before.append(row);
        // Row names are "line:" and the line's id without braces. The check ties the last shown
        // row to the newest line, so the four are the end of the transcript and not its start.
        QCOMPARE(before.last()->objectName(),
                 QStringLiteral("line:") + w.recording.lines.last().id.toString(QUuid::WithoutBraces));

        // A second of recording and a new level.
        w.recording.elapsedSeconds = 61;
        w.recording.publish();
        emit w.controller.levelsChanged();
        QTRY_COMPARE_WITH_TIMEOUT(text(*view, QStringLiteral("secondLine")), u"1:01", kWait);
        const QList<QQuickItem *> after = rows(*view);
        QCOMPARE(after.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(after.at(i), before.at(i).data());

        w.recording.addLine(Speaker::Them, QStringLiteral("One more thing"));
        // The count can be four before the new row has come in, as the old rows still stand. The
        // name of the last row, checked next, is what shows the arrival.
        QTRY_COMPARE_WITH_TIMEOUT(rows(*view).size(), 4, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(
            rows(*view).last()->objectName().endsWith(w.recording.lines.last().id.toString(QUuid::WithoutBraces)),
            kWait);
        // The old rows 1, 2 and 3 must now be the first three, as the same items moved up one
        // place. Polled because the leaving row may still be on its way out.
        QTRY_COMPARE_WITH_TIMEOUT(rows(*view).mid(0, 3),
                                  (QList<QQuickItem *> {before.at(1), before.at(2), before.at(3)}), kWait);
    }

    // Pause and Stop stay where they are, and the card keeps its height,
    // while lines of any length and the spotted signals arrive: a click
    // aimed at Stop lands on it. Before, the transcript grew with its lines
    // and pushed the controls down.
    void controlsStayPutAsLinesArrive()
    {
        Widget w;
        // The card starts in its waiting state, so the first step below also covers the change to
        // running, when the second line gives up its hint.
        w.recording.awaitingSpeech = true;
        w.set(Kind::Expanded);
        auto view = showRoot(w);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("stopButton")), kWait);
        QQuickItem *stop = item(*view, QStringLiteral("stopButton"));
        QQuickItem *card = item(*view, QStringLiteral("expandedCard"));
        QVERIFY(test::waitUntilStill(card) && test::waitUntilStill(stop)); // the entrance has ended
        // Taken once, after the entrance, and compared exactly from then on. Taken earlier, the
        // entrance's own motion would count as a shift.
        const QPointF place = stop->mapToScene(QPointF(0, 0));
        const qreal height = card->height();
        // Run after every change. The failed step is named by the text passed in, since the same
        // checks serve them all; as a lambda it returns to the test when a check fails.
        const auto stayed = [&](const QString &after) {
            // The arrival's motion has ended: the newest line's row is in and
            // stands still, and so do the card and Stop.
            if (!w.recording.lines.isEmpty()) {
                const QString newest
                    = QStringLiteral("line:") + w.recording.lines.last().id.toString(QUuid::WithoutBraces);
                QQuickItem *row = nullptr;
                // The assignment inside the condition keeps the row found by the last poll, so the
                // next line can wait on that same item.
                QTRY_VERIFY_WITH_TIMEOUT((row = rowNamed(*view, newest)), kWait);
                QVERIFY(test::waitUntilStill(row));
            }
            QVERIFY(test::waitUntilStill(card) && test::waitUntilStill(stop));
            QVERIFY2(stop->mapToScene(QPointF(0, 0)) == place && card->height() == height, qPrintable(after));
        };
        w.recording.awaitingSpeech = false;
        w.recording.publish();
        stayed(QStringLiteral("speech began"));
        w.recording.addLine(Speaker::Them, QStringLiteral("Hi."));
        stayed(QStringLiteral("a short line"));
        w.conversation(); // four lines, two of them long, and a competitor
        // The signals area takes room in the card, so it has to be up before the positions are
        // compared. Otherwise the comparison could pass before the area had any effect.
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("signalsArea")), kWait);
        stayed(QStringLiteral("the conversation and its signals"));
        for (int i = 0; i < 3; ++i)
            w.recording.addLine(Speaker::Me,
                                QStringLiteral("A line long enough to wrap onto a second and then a "
                                               "third row of the card, so that four of them would not "
                                               "fit the transcript's room at all."));
        stayed(QStringLiteral("three long lines"));
        // Eight lines have arrived by now: the short one, the four of the conversation and these
        // three. The card still lays out four rows, although these long ones would not fit its
        // room together.
        QCOMPARE(rows(*view).size(), 4);
    }

    // The controls reach the controller and the call-kind store.
    void controls()
    {
        Widget w;
        w.set(Kind::Expanded);
        auto view = showRoot(w);
        QVERIFY(view);
        // The starting value is checked first, so the change seen after the click is the click's
        // doing.
        QVERIFY(!w.callKind.isInternal());
        click(*view, QStringLiteral("callKindChip"));
        QTRY_VERIFY_WITH_TIMEOUT(w.callKind.isInternal(), kWait);
        QCOMPARE(text(*view, QStringLiteral("kindLabel")), u"Internal");

        w.controller.showCard({QStringLiteral("Pilot agreed"), {}, 0}, std::nullopt);
        // The summary card replaces the expanded one through the controller, so its button is
        // awaited before the pointer moves over the card.
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("closeButton")), kWait);
        QQuickItem *card = item(*view, QStringLiteral("summaryCard"));
        // A point inside the card's upper left part. The card has to report the pointer to the
        // controller, which the next line waits for.
        QTest::mouseMove(view.get(), card->mapToScene(QPointF(40, 20)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(w.controller.cardHovered(), kWait);
        click(*view, QStringLiteral("closeButton"));
        QTRY_COMPARE_WITH_TIMEOUT(w.controller.modeKind(), OrvoWidgetController::Off, kWait);
    }

    // The detected bar's brief card: resolving a thread moves it behind the
    // collapsed "Handled (1)", which opens on a click.
    void briefCardResolves()
    {
        Widget w;
        // w.brief() also fills the thread store, so the threads on the card are ones that the
        // store can resolve.
        w.controller.setMode(recorder::OrvoWidgetMode::armed(QStringLiteral("Zoom"), w.brief()), false);
        auto view = showRoot(w);
        QVERIFY(view);
        // Put together from the brief: ordinal 12 becomes "12th", then the company's name, then
        // the days between the last meeting and the manual clock.
        QCOMPARE(text(*view, QStringLiteral("briefHeading")), u"12th meeting with Acme · 3 days ago");
        QVERIFY(!item(*view, QStringLiteral("handledSection")));
        // Every open thread has a toggle of this name, and the search returns one of them. The
        // check on acme|0 below shows that it is the first thread's.
        click(*view, QStringLiteral("threadToggle"));
        QTRY_COMPARE_WITH_TIMEOUT(text(*view, QStringLiteral("handledLabel")), u"Handled (1)", kWait);
        // The state is read from the store, so the click has to get past the card to the stored
        // thread and not just move a row on the screen.
        QCOMPARE(w.threads.threads().value(QStringLiteral("acme|0")).state, recorder::OrvoThread::State::Resolved);
        QVERIFY(!item(*view, QStringLiteral("handledRows")));
        click(*view, QStringLiteral("handledToggle"));
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("handledRows")), kWait);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        // The names serve three purposes: the row's title, the choice of state in pictures(), and
        // the picture's file name, so "armed" is saved as widget-armed.png.
        for (const char *name : {"armed",
                                 "armed-brief",
                                 "armed-brief-handled-open",
                                 "error",
                                 "recording-running",
                                 "recording-waiting",
                                 "recording-paused",
                                 "expanded-empty",
                                 "expanded-lines",
                                 "expanded-signals",
                                 "expanded-mic-dead",
                                 "expanded-talk-24",
                                 "expanded-talk-25",
                                 "expanded-talk-55",
                                 "expanded-talk-56",
                                 "expanded-internal",
                                 "processing",
                                 "summary-empty",
                                 "summary-headline",
                                 "summary-actions",
                                 "share-hidden",
                                 "share-hidden-waiting"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void pictures()
    {
        // Sets up the whole state first and builds the view last, so the first frame already has
        // it. The chain has no final else: a name added to the list needs a branch here, or its
        // picture shows whatever the controller starts with.
        QFETCH(QString, name);
        Widget w;
        w.recording.elapsedSeconds = 12 * 60 + 4;
        // A share inside the balanced range of 25 to 55, so the expanded pictures show the green
        // readout unless their own branch changes it.
        w.recording.youPct = 42;
        w.recording.hasTalkSignal = true;
        const auto expanded = [&] {
            w.set(Kind::Expanded);
        };
        if (name == u"armed") {
            w.controller.setMode(recorder::OrvoWidgetMode::armed(QStringLiteral("Zoom"), std::nullopt), false);
        } else if (name.startsWith(u"armed-brief")) {
            const recorder::OrvoBrief brief = w.brief();
            // Done after brief(), which puts acme|3 into the store. The brief itself still holds
            // the thread as it was made, so the handled section in the picture comes from the
            // store's state.
            w.threads.setState(QStringLiteral("acme|3"), recorder::OrvoThread::State::Resolved);
            w.controller.setMode(recorder::OrvoWidgetMode::armed(QStringLiteral("Google Meet"), brief), false);
        } else if (name == u"error") {
            w.controller.setMode(recorder::OrvoWidgetMode::error(QStringLiteral(
                                     "The microphone is in use by another application. Close it, or pick another "
                                     "input in the sound settings.")),
                                 false);
        } else if (name.startsWith(u"recording")) {
            // The three names differ by their ending: "recording-running" matches neither test, so
            // both flags are false.
            w.recording.awaitingSpeech = name.endsWith(u"waiting");
            w.recording.isPaused = name.endsWith(u"paused");
            w.set(Kind::Recording);
        } else if (name == u"expanded-empty") {
            w.recording.hasTalkSignal = false;
            w.recording.awaitingSpeech = true;
            expanded();
        } else if (name == u"expanded-lines") {
            // Forty short lines and then four more, one of them very long, so the picture shows
            // how wrapped text shares the room with short rows.
            w.recording.addLines(40, QStringLiteral("Earlier line"));
            w.recording.addLine(
                Speaker::Them,
                QStringLiteral(
                    "We would need the rollout to cover both support regions before the renewal date, and the "
                    "admin console has to let team leads change seats themselves without opening a ticket with "
                    "anyone, otherwise the pilot will not tell us anything useful about the real workload."));
            w.recording.addLine(Speaker::Me, QStringLiteral("Understood. Both regions, and self-serve seats."));
            w.recording.addLine(Speaker::Them, QStringLiteral("Exactly."));
            w.recording.addLine(Speaker::Me, QStringLiteral("I'll write that into the pilot plan today."));
            expanded();
        } else if (name == u"expanded-signals") {
            w.conversation();
            expanded();
        } else if (name == u"expanded-mic-dead") {
            w.recording.micLikelyDead = true;
            w.recording.addLine(Speaker::Them, QStringLiteral("Can you hear me? You seem to be on mute."));
            expanded();
        } else if (name.startsWith(u"expanded-talk-")) {
            // "expanded-talk-" has 14 characters, so "expanded-talk-24" leaves "24" and a share of
            // 24.
            w.recording.youPct = name.mid(14).toInt();
            w.conversation();
            expanded();
        } else if (name == u"expanded-internal") {
            // The kind is set in the store before the view exists, so the chip is drawn as
            // Internal from the start, without a click.
            w.callKind.override(recorder::CallKind::InternalCall);
            w.recording.isPaused = true;
            w.conversation();
            expanded();
        } else if (name == u"processing") {
            w.set(Kind::Processing);
        } else if (name == u"summary-empty") {
            w.controller.showCard({}, std::nullopt);
        } else if (name == u"summary-headline") {
            w.controller.showCard({QStringLiteral("Acme agreed to a two-week pilot with the support team, starting "
                                                  "Monday, if legal signs off on the data processing terms by Friday "
                                                  "and procurement confirms the seat count"),
                                   {},
                                   0},
                                  std::nullopt);
        } else if (name == u"summary-actions") {
            w.controller.showCard({QStringLiteral("Acme agreed to a two-week pilot"),
                                   {QStringLiteral("Send the data processing terms to their legal team"),
                                    QStringLiteral("Book the pilot review for the second Friday with Dana, Lee and "
                                                   "the support leads from both regions")},
                                   3},
                                  std::nullopt);
        } else if (name.startsWith(u"share-hidden")) {
            w.recording.awaitingSpeech = name.endsWith(u"waiting");
            w.set(Kind::ShareHidden);
        }
        auto view = showRoot(w);
        QVERIFY(view);
        // The section opens through a click and not through any state set above, so this has to
        // wait until the view is up.
        if (name == u"armed-brief-handled-open")
            click(*view, QStringLiteral("handledToggle"));
        snapshot(*view, name);
    }

    // Without a speech model: the processing bar and the recording forms
    // show the download's share while it runs, then its reason with Retry,
    // which tries again; the error bar's Fix starts the download too.
    void modelDownload()
    {
        Widget w;
        QTemporaryDir dir;
        // The host announces 10,000,000 bytes and stalls after 3,700,000, which holds the download
        // at 37 % for as long as the test needs to look at it.
        test::StalledModelHost host(10'000'000, 3'700'000);
        const std::unique_ptr<speech::OrvoModelManager> models = host.manager(dir);
        OrvoWidgetController::Dependencies deps;
        deps.models = models.get();
        // A second controller, since the Widget's own was built without a model manager. It
        // replaces that one in the services below, so modes are set on it here and w.set() would
        // not reach the view.
        OrvoWidgetController controller(deps);
        RecorderUi::Services services;
        services.controller = &controller;
        services.callKind = &w.callKind;
        services.liveSignals = &w.signalRows;
        services.threads = &w.threads;
        services.clock = &w.clock;
        services.models = models.get();
        RecorderUi::instance().install(services);
        const auto setKind = [&](Kind kind) {
            controller.setMode(recorder::OrvoWidgetMode::of(kind), false);
        };
        setKind(Kind::Processing);
        models->upgradeToBase();
        // The figure 37 shows that the stalled part has arrived, so the texts checked next have a
        // settled number to show.
        QTRY_COMPARE_WITH_TIMEOUT(models->percent(), 37, kWait);

        const QString downloading = QStringLiteral("Downloading the speech model — 37 %");
        auto view = showRoot(w);
        QVERIFY(view);
        QCOMPARE(text(*view, QStringLiteral("barSubtitle")), downloading);
        // Nothing is transcribed while the model is missing.
        QCOMPARE(text(*view, QStringLiteral("barTitle")), QStringLiteral("Waiting for the speech model"));
        // There is nothing to retry while the download runs, so the action must be missing here.
        // It has to appear once the download fails.
        QVERIFY(!item(*view, QStringLiteral("barAction")));
        snapshot(*view, QStringLiteral("processing-model-download"));

        // A recording that waits for the model says so in both its forms.
        setKind(Kind::Recording);
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("shieldRecording")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(text(*view, QStringLiteral("modelLine")), downloading, kWait);
        snapshot(*view, QStringLiteral("recording-model-download"));
        setKind(Kind::Expanded);
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("expandedCard")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(text(*view, QStringLiteral("modelLine")), downloading, kWait);
        QVERIFY(!item(*view, QStringLiteral("modelRetry")));
        snapshot(*view, QStringLiteral("expanded-model-download"));

        // Expects a download to be running and leaves it failed. Each use below is therefore
        // preceded by a fresh start: upgradeToBase, the card's Retry, the bar's action and
        // fixError.
        const auto failOnce = [&] {
            // Cut once the host has answered (a connection still waiting to
            // be taken would be missed).
            QTRY_COMPARE_WITH_TIMEOUT(models->percent(), 37, kWait);
            // Registered before the cut, because the error is logged as soon as the failure is
            // handled. An expected message that never comes fails the test, so this also checks
            // that the failure is logged.
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
            host.cut();
            QTRY_VERIFY_WITH_TIMEOUT(models->upgradeError().has_value(), kWait);
        };
        failOnce();
        QVERIFY(!models->upgradeErrorText().isEmpty());
        // The line changes from the progress to the reason in place. It is compared with the
        // manager's own text, so the wording can change without touching this test.
        QTRY_COMPARE_WITH_TIMEOUT(text(*view, QStringLiteral("modelLine")), models->upgradeErrorText(), kWait);
        QVERIFY(item(*view, QStringLiteral("modelRetry")));
        snapshot(*view, QStringLiteral("expanded-model-failed"));
        // The button has to reach the manager, which is seen by the download running again. That
        // new download is the one cut by the next failOnce.
        click(*view, QStringLiteral("modelRetry"));
        QTRY_VERIFY_WITH_TIMEOUT(models->isUpgrading(), kWait);

        // The form changes while the second download is still running, so the bar goes through the
        // progress and the failure itself and does not just open on a failed state.
        setKind(Kind::Processing);
        failOnce();
        QTRY_COMPARE_WITH_TIMEOUT(text(*view, QStringLiteral("barSubtitle")), models->upgradeErrorText(), kWait);
        QVERIFY(item(*view, QStringLiteral("barAction")));
        QCOMPARE(text(*view, QStringLiteral("barTitle")), QStringLiteral("Recording kept"));
        QVERIFY(controller.modelFailed());
        snapshot(*view, QStringLiteral("processing-model-failed"));
        click(*view, QStringLiteral("barAction"));
        QTRY_VERIFY_WITH_TIMEOUT(models->isUpgrading(), kWait);

        failOnce();
        controller.setMode(recorder::OrvoWidgetMode::error(QStringLiteral("No transcription model available")), false);
        // Called on the controller and not through the bar's button. The download has to be
        // running as soon as the call returns, and the error leaves the screen because the mode
        // goes to Off.
        controller.fixError();
        QVERIFY(models->isUpgrading());
        QCOMPARE(controller.modeKind(), OrvoWidgetController::Off);

        // With the small model in place a recording waits for nothing: the
        // larger model's failed download, which serves later recordings
        // only, stays out of the recording's forms.
        QFile small(dir.filePath(QStringLiteral("absent.bin")));
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.close();
        failOnce();
        setKind(Kind::Recording);
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("shieldRecording")), kWait);
        QVERIFY(!item(*view, QStringLiteral("modelLine")));
        QVERIFY(!controller.modelFailed());
        // The view goes first, then the services. Both happen before the local controller and
        // manager are destroyed at the end of the function, while the Widget's destructor would
        // clear the singleton only after them.
        view.reset();
        RecorderUi::instance().install({});
    }

private:
    // Optional so that it can be created in initTestCase instead of with the test object. It then
    // stays for the whole run, while init() empties the list of messages between rows.
    std::optional<test::QmlWarnings> m_warnings;
};

// Supplies main() with a GUI application, which the windows above need. The moc output is included
// after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestOrvoWidgetViews)
#include "tst_orvowidgetviews.moc"
