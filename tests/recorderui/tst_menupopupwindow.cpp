// The tray menu's window on the test services' X server (no tray host there,
// so the window is opened directly): it takes the focus when it drops, goes
// when another window takes the focus, and comes back at the next click.

#include "MenuFixture.h"

#include "design/Theme.h"
#include "recorderui/OrvoMenuModel.h"
#include "recorderui/OrvoMenuPopup.h"
#include "support/QuickItems.h"
#include "support/WindowTestMain.h"

#include <QQuickItem>
#include <QRasterWindow>
#include <QTest>

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_RecorderUIPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WorkMemoryUIPlugin)

using namespace ph;
using namespace ph::recorderui;

class TestMenuPopupWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        design::registerBundledFonts();
        qRegisterMetaType<std::shared_ptr<recorder::OrvoRecording>>();
    }

    void focusLossHidesTheMenu()
    {
        test::MenuRig rig;
        OrvoMenuPopup popup;
        popup.showAt(QPoint(400, 8));
        QVERIFY(QTest::qWaitForWindowActive(&popup, 20000));
        QCOMPARE(popup.width(), OrvoMenuPopup::kWidth);
        QVERIFY(popup.y() >= 8); // dropped below the click in the upper half
        QVERIFY(popup.rootObject()->isVisible());

        // Another window takes the focus: the menu goes.
        QRasterWindow other;
        other.resize(240, 160);
        other.setPosition(900, 500);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other, 20000));
        other.requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(!popup.isVisible(), 20000);

        // A later click drops it again, with the focus.
        QTest::qWait(600);
        popup.toggleAt(QPoint(400, 8));
        QVERIFY(popup.isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&popup, 20000));
        QTest::keyClick(&popup, Qt::Key_Escape);
        QVERIFY(!popup.isVisible());
    }

    // This desktop cannot keep a window out of a screen share: the switch
    // shows off and takes no click, and the stored choice stays.
    void screenShareSwitchIsOffAndKept()
    {
        test::MenuRig rig;
        rig.defaults.set(OrvoMenuModel::kHideFromShareKey, true);
        OrvoMenuPopup popup;
        popup.showAt(QPoint(400, 8));
        QVERIFY(QTest::qWaitForWindowActive(&popup, 20000));
        QQuickItem *row = test::findItem(popup.rootObject(), QStringLiteral("menuHideFromShare"));
        QVERIFY(row);
        auto *toggle = row->property("switchItem").value<QQuickItem *>();
        QVERIFY(toggle);
        QVERIFY(!toggle->property("checked").toBool());
        QVERIFY(!toggle->isEnabled());
        QTest::mouseClick(&popup, Qt::LeftButton, {}, toggle->mapToScene(toggle->boundingRect().center()).toPoint());
        QTest::qWait(200);
        QCOMPARE(rig.defaults.object(OrvoMenuModel::kHideFromShareKey), QVariant(true));
        QVERIFY(!toggle->property("checked").toBool());
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestMenuPopupWindow)
#include "tst_menupopupwindow.moc"
