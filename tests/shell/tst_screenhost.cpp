// The screen registry as the windows use it: a ScreenHost shows the screen a
// feature registered for its place, hands it the values it declares, and
// falls back to a named placeholder where nothing (or nothing that loads) is
// registered.

#include "shell/ScreenRegistry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)

using ph::shell::Placement;
using ph::shell::ScreenRegistry;

namespace {

QUrl screenFile(const char *name)
{
    return QUrl::fromLocalFile(qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/screens/")
                               + QString::fromLatin1(name));
}

void registerProbe(Placement placement, const QString &slot)
{
    ScreenRegistry::instance().add({QStringLiteral("test.probe"), placement, slot, screenFile("ProbeScreen.qml")});
}

// A window holding one host for the Tab placement, slot "probe" unless
// `slot` is given.
std::unique_ptr<QQuickView> hostView(const QByteArray &slot = "probe")
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(view->engine());
    component.setData("import QtQuick\nimport Parleyhound.Shell\n"
                      "ScreenHost {\n"
                      "    width: 320; height: 200\n"
                      "    placement: Placement.Tab\n"
                      "    slot: \""
                          + slot
                          + "\"\n"
                            "    screenProperties: ({ greeting: \"hi\", router: null })\n"
                            "    placeholderName: \"ProbeView\"\n"
                            "    placeholderDetail: \"Not here yet.\"\n"
                            "}\n",
                      QUrl(QStringLiteral("file:host.qml")));
    if (!component.isReady()) {
        qWarning() << component.errors();
        return nullptr;
    }
    view->setContent(QUrl(), &component, component.create());
    view->resize(320, 200);
    view->show();
    return view;
}

QQuickItem *shown(QQuickView &view)
{
    return view.rootObject()->property("item").value<QQuickItem *>();
}

} // namespace

class TestScreenHost : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ScreenRegistry::instance().clear();
        // A screen that does not take a value it is handed must not hear of it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("non-existent property|initial properties")));
    }
    void cleanup() { ScreenRegistry::instance().clear(); }

    void showsWhatIsRegisteredForItsPlace_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the place") << int(Placement::Tab) << "probe"
                                   << "probe:hi";
        QTest::newRow("another slot") << int(Placement::Tab) << "other"
                                      << "placeholder:ProbeView";
        QTest::newRow("the slot in another placement") << int(Placement::SettingsPage) << "probe"
                                                       << "placeholder:ProbeView";
        QTest::newRow("nothing registered") << -1 << ""
                                            << "placeholder:ProbeView";
    }

    void showsWhatIsRegisteredForItsPlace()
    {
        QFETCH(int, placement);
        QFETCH(QString, slot);
        QFETCH(QString, shown);
        if (placement >= 0)
            registerProbe(Placement(placement), slot);
        auto view = hostView();
        QVERIFY(view);
        QQuickItem *item = ::shown(*view);
        QVERIFY(item);
        QCOMPARE(item->objectName(), shown);
        QCOMPARE(item->size(), QSizeF(320, 200)); // it fills the host
        const bool isScreen = shown.startsWith(QLatin1String("probe:"));
        QCOMPARE(view->rootObject()->property("screenId").toString(),
                 isScreen ? QStringLiteral("test.probe") : QString());
        if (!isScreen)
            QCOMPARE(item->property("detail").toString(), QStringLiteral("Not here yet."));
        // Exactly one of the two is in the window.
        const auto inWindow = [&](const QString &name) {
            const auto found = view->rootObject()->findChildren<QQuickItem *>(name);
            return std::count_if(found.begin(), found.end(), [](QQuickItem *i) { return i->parentItem() != nullptr; });
        };
        QCOMPARE(inWindow(QStringLiteral("probe:hi")), isScreen ? 1 : 0);
        QCOMPARE(inWindow(QStringLiteral("placeholder:ProbeView")), isScreen ? 0 : 1);
    }

    void followsTheSlotTheRegistryAndTheValues()
    {
        auto view = hostView("later");
        QVERIFY(view);
        QQuickItem *host = view->rootObject();
        QCOMPARE(shown(*view)->objectName(), QStringLiteral("placeholder:ProbeView"));

        // A feature registering later: the screen replaces the placeholder.
        registerProbe(Placement::Tab, QStringLiteral("later"));
        QQuickItem *screen = shown(*view);
        QCOMPARE(screen->objectName(), QStringLiteral("probe:hi"));
        QCOMPARE(screen->parentItem()->parentItem(), host);

        // New values reach the screen that stays.
        host->setProperty("screenProperties", QVariantMap {{"greeting", "hello"}, {"taps", 3}, {"shell", 1}});
        QCOMPARE(shown(*view), screen);
        QCOMPARE(screen->objectName(), QStringLiteral("probe:hello"));
        QCOMPARE(screen->property("taps").toInt(), 3);

        // Another slot without a screen: the placeholder, under the name given.
        host->setProperty("placeholderName", QStringLiteral("OtherView"));
        host->setProperty("slot", QStringLiteral("elsewhere"));
        QCOMPARE(shown(*view)->objectName(), QStringLiteral("placeholder:OtherView"));
        QVERIFY(!screen->parentItem()); // gone from the window at once
        QTRY_VERIFY(!view->rootObject()->findChild<QQuickItem *>(QStringLiteral("probe:hello")));

        // A screen that cannot be created with what the host hands over.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Screen test.needs-more .*router")));
        ScreenRegistry::instance().add({QStringLiteral("test.needs-more"), Placement::Tab, QStringLiteral("elsewhere"),
                                        screenFile("NeedsMore.qml")});
        QCOMPARE(shown(*view)->objectName(), QStringLiteral("placeholder:OtherView"));
        QCOMPARE(host->property("screenId").toString(), QString());
    }
};

QTEST_MAIN(TestScreenHost)
#include "tst_screenhost.moc"
