#pragma once

// The recorder widget's summary card for a stored meeting, shown in the
// running application, and its Open clicked as a user clicks it.

#include "support/QuickItems.h"
#include "support/WaitUntilStill.h"

#include "intelligence/SummaryCardContent.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderDesktop.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUuid>

namespace ph::test {

inline void openFromTheRecorderCard(const QUuid &meetingId)
{
    recorderui::OrvoWidgetController *widget = recorderui::RecorderDesktop::shared()->widget();
    QVERIFY(widget);
    widget->showCard(intelligence::SummaryCardContent::make(QStringLiteral("Pricing review with Acme"), {}), meetingId);
    livecoachwindows::WindowManager *manager = livecoachwindows::windowManager();
    QVERIFY(manager);
    QTRY_VERIFY_WITH_TIMEOUT(manager->widgetPanel() && manager->widgetPanel()->isExposed(), 10'000);
    QQuickItem *open = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (open = findVisibleItem(manager->widgetPanel()->contentItem(), QStringLiteral("openButton"))), 10'000);
    QVERIFY(waitUntilStill(open)); // the card's entrance has ended
    QTest::mouseClick(manager->widgetPanel(), Qt::LeftButton, {},
                      open->mapToScene(open->boundingRect().center()).toPoint());
}

} // namespace ph::test
