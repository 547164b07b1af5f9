// The Calls screen on the test services' X server while an assistive
// technology listens to the desktop's accessibility events (as a screen
// reader does, and work memory while it captures): leaving the screen tears
// it down, dialogs included, without taking the application with it.

#include "calls/CallsViewState.h"
#include "calls/MemoryMeetingSource.h"
#include "dashboard/AppShell.h"
#include "design/Theme.h"
#include "platform/accessibility/Accessibility.h"
#include "support/AccessibilityBus.h"
#include "support/WindowTestMain.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QTest>

// Qt's accessibility bridge, whatever the desktop says at start.
[[maybe_unused]] static const bool phAccessibilityBridge = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

using namespace ph;

class TestCallsAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(design::registerBundledFonts() > 0); }

    void theScreenGoesWhileEventsAreListenedTo()
    {
        QString error;
        QVERIFY2(test::setAccessibilityEnabled(true, &error), qPrintable(error));
        const auto restore = qScopeGuard([] { test::setAccessibilityEnabled(false); });
        // Listening to the events of some process is listening at all: the
        // bridge then sends every event.
        auto listener = platform::accessibility::Accessibility::create();
        listener->observe(1);

        // A meeting stored on this computer: the list, its menus and dialogs.
        calls::MemoryMeetingSource meetings;
        calls::LocalMeeting meeting;
        meeting.id = QUuid::createUuid();
        meeting.startedAt = QDateTime::currentDateTimeUtc().addSecs(-600);
        meeting.title = QStringLiteral("Budget review");
        meetings.setEntries({{meeting, QStringLiteral("[0:00] You: hello"), QStringLiteral("Summary")}});
        calls::CallsViewState::setDefaultMeetingSource(&meetings);
        const auto forget = qScopeGuard([] { calls::CallsViewState::setDefaultMeetingSource(nullptr); });

        dashboard::AppShell shell(false, nullptr, shell::MonitoringHooks {});
        shell.appeared();
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1100, 720);
        view.setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Calls/CallsView.qml")));
        QQuickItem *screen = view.rootObject();
        QVERIFY(screen);
        QTRY_VERIFY(screen->findChild<QObject *>(QStringLiteral("deleteErrorDialog")));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(300);

        // As the tab's host lets a screen go.
        screen->setVisible(false);
        screen->setParentItem(nullptr);
        screen->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(200);
        QVERIFY(!view.rootObject());
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestCallsAccessibility)
#include "tst_callsaccessibility.moc"
