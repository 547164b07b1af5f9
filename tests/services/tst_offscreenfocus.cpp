// The tests' offscreen platform keeps the keyboard where the test types when
// another window is shown without activation (support/OffscreenFocus.cpp),
// as the X server does: the keys sent to a window's field reach it while a
// panel shown by itself is on screen. A window shown plainly still takes the
// focus, as offscreen has it.

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

enum class Panel { WithoutActivation, NeverFocused, Plain };

} // namespace

Q_DECLARE_METATYPE(Panel)

class TestOffscreenFocus : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;

    std::unique_ptr<QQuickWindow> window(const QByteArray &content)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nWindow { width: 200; height: 80; " + content + " }", QUrl());
        auto *made = qobject_cast<QQuickWindow *>(component.create());
        if (!made)
            qWarning() << component.errors();
        return std::unique_ptr<QQuickWindow>(made);
    }

private slots:
    void aPanelShownByItselfLeavesTheKeysWhereTheTestTypes_data()
    {
        QTest::addColumn<Panel>("panel");
        QTest::addColumn<bool>("keepsTheFocus");
        QTest::newRow("shown without activation") << Panel::WithoutActivation << true;
        QTest::newRow("never focused") << Panel::NeverFocused << true;
        QTest::newRow("shown plainly") << Panel::Plain << false;
    }

    void aPanelShownByItselfLeavesTheKeysWhereTheTestTypes()
    {
        QFETCH(Panel, panel);
        QFETCH(bool, keepsTheFocus);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        const auto typedInto = window("TextInput { objectName: 'field'; anchors.fill: parent; focus: true }");
        QVERIFY(typedInto);
        typedInto->show();
        typedInto->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(typedInto.get()));
        auto *field = typedInto->findChild<QQuickItem *>(QStringLiteral("field"));
        QVERIFY(field && field->hasActiveFocus());
        QTest::keyClick(typedInto.get(), Qt::Key_A);
        QCOMPARE(field->property("text").toString(), QStringLiteral("a"));

        const auto shown = window("flags: Qt.Tool");
        QVERIFY(shown);
        if (panel == Panel::WithoutActivation)
            shown->setProperty("_q_showWithoutActivating", true);
        if (panel == Panel::NeverFocused)
            shown->setFlag(Qt::WindowDoesNotAcceptFocus);
        shown->show();
        // Offscreen's activation of the panel comes before its exposure.
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QTRY_COMPARE(QGuiApplication::focusWindow(), keepsTheFocus ? typedInto.get() : shown.get());
        QTest::keyClick(typedInto.get(), Qt::Key_B);
        QCOMPARE(field->property("text").toString(), keepsTheFocus ? QStringLiteral("ab") : QStringLiteral("a"));
        QCOMPARE(field->hasActiveFocus(), keepsTheFocus);
    }

    // The test may still put the focus into such a panel itself.
    void anActivationAskedForLaterIsKept()
    {
        const auto typedInto = window("");
        QVERIFY(typedInto);
        typedInto->show();
        typedInto->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(typedInto.get()));
        const auto shown
            = window("flags: Qt.Tool; TextInput { objectName: 'field'; anchors.fill: parent; focus: true }");
        QVERIFY(shown);
        shown->setProperty("_q_showWithoutActivating", true);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QTRY_COMPARE(QGuiApplication::focusWindow(), typedInto.get());
        shown->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(shown.get()));
        // A focus handed back would be queued by now: deliver what is queued.
        QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::focusWindow(), shown.get());
        QTest::keyClick(shown.get(), Qt::Key_C);
        auto *field = shown->findChild<QQuickItem *>(QStringLiteral("field"));
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), QStringLiteral("c"));
    }
};

QTEST_MAIN(TestOffscreenFocus)
#include "tst_offscreenfocus.moc"
