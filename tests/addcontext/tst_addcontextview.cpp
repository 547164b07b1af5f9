// The add-context panel drawn offscreen over its model: pictures of the empty,
// saved and dictating panel in build/screenshots (each must show something,
// and no QML warning may appear), and the panel's behaviour under the mouse
// and keyboard: placeholders, badges, the microphone button's two faces, the
// 1,000-character cut of a long paste, focus and the close button.

#include "AddContextFixture.h"
#include "design/Theme.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using ph::addcontext::AddContextViewModel;
using ph::test::AddContextFixture;

namespace {

// A Qt message handler is a plain function without user data, so what it collects has to live in
// globals. init() empties the list before each test and cleanup() checks it afterwards.
QStringList g_qmlWarnings;
QtMessageHandler g_previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    // The category alone is not enough: a warning can come under another category and still name a
    // .qml file in its text, such as "file:addcontexthost.qml:12: ...", so the text is searched
    // too.
    if ((type == QtWarningMsg || type == QtCriticalMsg)
        && (category == "qml" || category == "js" || category.startsWith("qt.qml") || message.contains(u".qml")
            || message.contains(u"QML")))
        g_qmlWarnings.append(message);
    // Passing the message on keeps it in the normal test output.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

QString screenshotDir()
{
    // The environment variable wins over the directory set at build time.
    QString dir = qEnvironmentVariable("PH_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(PH_SCREENSHOT_DEFAULT_DIR);
    // mkpath creates missing parent directories and also succeeds when the directory is already
    // there.
    QDir().mkpath(dir);
    return dir;
}

// The picture shows something: more than a flat colour or two.
bool hasContent(const QImage &image)
{
    // Every third pixel in both directions is enough to judge by and reads about a ninth of the
    // image; a row 400 pixels wide gives 134 samples. An empty image gives no colours and so
    // counts as blank.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

// A stand-in for the widget's panel stack: the panel on its glass card.
const QByteArray kHost = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.AddContext

Rectangle {
    id: host
    required property AddContextViewModel model
    property int closes: 0
    width: 400
    height: card.height + 40
    color: Theme.phShellBody

    Rectangle {
        id: card
        x: 20
        y: 20
        width: 360
        height: panel.implicitHeight
        radius: 12
        color: Theme.phShellCard
        border.width: 1
        border.color: Theme.phTextDisabled

        AddContextView {
            id: panel
            objectName: "panel"
            anchors.fill: parent
            viewModel: host.model
            onCloseRequested: host.closes += 1
        }
    }
}
)";

} // namespace

class TestAddContextView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQuickView> m_view;

    // Returns null when the host cannot be compiled, created or shown, so callers check the result
    // first. The view is bound to the model and must go before it: each test declares its fixture
    // before the view, and locals are destroyed in reverse order.
    std::unique_ptr<QQuickView> show(AddContextViewModel *model)
    {
        auto view = std::make_unique<QQuickView>();
        // The QML modules are built into the program's resources, and the engine finds them there
        // only through this import path.
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        // The host is compiled from a string. The URL gives it a name for error messages, and its
        // .qml ending lets recordWarnings() catch them.
        component.setData(kHost, QUrl(QStringLiteral("file:addcontexthost.qml")));
        if (!component.isReady()) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        // `model` is a required property, so it has to be given at creation; setting it afterwards
        // would be too late.
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model)}}));
        if (!root)
            return nullptr;
        // From here on the view owns the root object, so the smart pointer lets go of it.
        view->setContent(QUrl(), &component, root.release());
        view->show();
        // A window that is not yet exposed may not have drawn anything, which would make pictures
        // and clicks unreliable.
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    static QQuickItem *item(QQuickView &view, const QString &name)
    {
        // The search goes by objectName through all descendants and gives null when none matches.
        return view.rootObject()->findChild<QQuickItem *>(name);
    }

    static bool visible(QQuickView &view, const QString &name)
    {
        QQuickItem *found = item(view, name);
        // isVisible() takes hidden parents into account, while opacity() is the item's own. The
        // 0.99 makes a badge that is still fading in count as not yet visible.
        return found && found->isVisible() && found->opacity() > 0.99;
    }

    void snapshot(QQuickView &view, const QString &name)
    {
        // Let the badge fades end.
        QTest::qWait(300);
        const QImage image = view.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        QVERIFY(image.save(screenshotDir() + QStringLiteral("/addcontext-") + name + QStringLiteral(".png")));
    }

    static QPoint centreOf(QQuickItem *target)
    {
        // QTest clicks at window coordinates, so the item's centre is mapped out of its own
        // coordinate system.
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

private slots:
    void initTestCase()
    {
        // The fonts have to be registered before the first view is drawn, or the text would appear
        // in a fallback font.
        QVERIFY(ph::design::registerBundledFonts() > 0);
        // The handler is installed once for the whole run, and the one before it is kept so that
        // messages can be passed on.
        g_previousHandler = qInstallMessageHandler(recordWarnings);
    }

    void init() { g_qmlWarnings.clear(); }

    // Checking after each test pins a QML warning on the test that caused it.
    void cleanup() { QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(g_qmlWarnings.join(u'\n'))); }

    void screenshots()
    {
        AddContextFixture f;
        f.signIn();
        auto view = show(f.model.get());
        QVERIFY(view);
        QVERIFY(visible(*view, QStringLiteral("websitePlaceholder")));
        snapshot(*view, QStringLiteral("empty"));

        f.model->setCompanyWebsite(QStringLiteral("acme.com"));
        f.model->scheduleSave(AddContextViewModel::Field::Website);
        f.model->setContextText(QStringLiteral("Renewal of 40 seats; the CFO joins the call."));
        f.model->scheduleSave(AddContextViewModel::Field::Context);
        f.clock.advance(1s);
        // The clock has set the saved flags at once, but the badges fade in over real time, so
        // they are polled.
        QTRY_VERIFY(visible(*view, QStringLiteral("websiteSaved")));
        QTRY_VERIFY(visible(*view, QStringLiteral("contextSaved")));
        snapshot(*view, QStringLiteral("saved"));

        f.model->reset();
        // reset() empties the box, which brings the placeholder back, and the two seconds take the
        // badges off before the next picture.
        f.clock.advance(2s);
        f.model->startMic();
        QTRY_COMPARE(item(*view, QStringLiteral("contextPlaceholder"))->property("text").toString(),
                     QStringLiteral("Speaking..."));
        snapshot(*view, QStringLiteral("dictating"));
        f.model->stopMic();
    }

    void placeholdersBadgesAndFocus()
    {
        AddContextFixture f;
        auto view = show(f.model.get());
        QVERIFY(view);
        QQuickItem *website = item(*view, QStringLiteral("websiteInput"));
        QQuickItem *context = item(*view, QStringLiteral("contextInput"));
        QQuickItem *panel = item(*view, QStringLiteral("panel"));

        // A click on the placeholder focuses its field.
        QCOMPARE(panel->property("focusedField").toString(), QString());
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(item(*view, QStringLiteral("websitePlaceholder"))));
        QTRY_VERIFY(website->hasActiveFocus());
        QCOMPARE(panel->property("focusedField").toString(), QStringLiteral("website"));

        // A single key already reaches the model and hides the placeholder. The keys after it
        // complete "acme.io", which is stored with the scheme added.
        QTest::keyClick(view.get(), Qt::Key_A);
        QCOMPARE(f.model->companyWebsite(), QStringLiteral("a"));
        QVERIFY(!item(*view, QStringLiteral("websitePlaceholder"))->isVisible());
        for (const char key : QByteArray("cme.io"))
            QTest::keyClick(view.get(), key);
        f.clock.advance(1s);
        QCOMPARE(f.preCall->companyWebsite(), std::optional<QString>(QStringLiteral("https://acme.io")));
        QTRY_VERIFY(visible(*view, QStringLiteral("websiteSaved")));
        // Two seconds on the manual clock end the saved flag, and the fade that follows takes real
        // time.
        f.clock.advance(2s);
        QTRY_VERIFY(!item(*view, QStringLiteral("websiteSaved"))->isVisible());

        // Tab moves the focus, and the ring with it.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(item(*view, QStringLiteral("contextPlaceholder"))));
        QTRY_VERIFY(context->hasActiveFocus());
        QCOMPARE(panel->property("focusedField").toString(), QStringLiteral("context"));
        // Focus has to leave the website field as well as arrive in the context field.
        QVERIFY(!website->hasActiveFocus());

        // A paste of 1,500 characters leaves the first 1,000, in the field too.
        QMetaObject::invokeMethod(context, "insert", Q_ARG(int, 0), Q_ARG(QString, QString(1500, u'p')));
        // The model has cut the text by the time the insert returns. The field held all 1,500
        // characters for a moment and is set back through the model's change signal, so its text
        // is polled.
        QCOMPARE(f.model->contextText(), QString(1000, u'p'));
        QTRY_COMPARE(context->property("text").toString(), QString(1000, u'p'));
        f.clock.advance(1s);
        QCOMPARE(f.preCall->preCallContext(), std::optional<QString>(QString(1000, u'p')));

        // The model's later changes still reach the field.
        f.model->reset();
        // The field has been edited by now, so this shows that the link from the model to the
        // field survives an edit.
        QTRY_COMPARE(context->property("text").toString(), QString());
        QTRY_VERIFY(item(*view, QStringLiteral("contextPlaceholder"))->isVisible());

        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(item(*view, QStringLiteral("addContextClose"))));
        // The host adds one for each close request, so a click that sent two would fail.
        QCOMPARE(view->rootObject()->property("closes").toInt(), 1);
    }

    void theMicrophoneButtonShowsDictation()
    {
        AddContextFixture f;
        auto view = show(f.model.get());
        QVERIFY(view);
        QQuickItem *button = item(*view, QStringLiteral("micButton"));
        // Without a backend client the button does nothing.
        QVERIFY(!button->property("enabled").toBool()); // MouseArea's own flag
        f.signIn();
        QTRY_VERIFY(button->property("enabled").toBool());

        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(button));
        // The click starts dictation within the same call, so the button and the placeholder
        // change before the service has answered.
        QVERIFY(f.model->isMicActive());
        QCOMPARE(item(*view, QStringLiteral("contextPlaceholder"))->property("text").toString(),
                 QStringLiteral("Speaking..."));
        QCOMPARE(item(*view, QStringLiteral("micSymbol"))->property("name").toString(), QStringLiteral("stop.fill"));
        QCOMPARE(item(*view, QStringLiteral("micCircle"))->property("color").value<QColor>(),
                 QColor(QStringLiteral("#A8392E")));
        // The microphone is awaited before the second click, so that this click stops a running
        // recording and not just a pending request.
        QTRY_VERIFY_WITH_TIMEOUT(!f.fakeAudio.openSources().isEmpty(), 10'000);

        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(button));
        QVERIFY(!f.model->isMicActive());
        QCOMPARE(item(*view, QStringLiteral("contextPlaceholder"))->property("text").toString(),
                 QStringLiteral("Context"));
        QCOMPARE(item(*view, QStringLiteral("micSymbol"))->property("name").toString(), QStringLiteral("mic.fill"));
        QVERIFY(f.fakeAudio.openSources().isEmpty());

        // A failed start says why under the box.
        f.transcription().scenario().sessionStatus = 500;
        // The session request is now answered with 500. The click succeeds first and the refusal
        // arrives later, so the message is awaited before the model is checked for having stopped.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(button));
        QTRY_VERIFY_WITH_TIMEOUT(visible(*view, QStringLiteral("dictationError")), 10'000);
        QVERIFY(!f.model->isMicActive());
    }
};

QTEST_MAIN(TestAddContextView)
#include "tst_addcontextview.moc"
