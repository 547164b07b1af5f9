#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ph::dashboard {

namespace DashboardTabs {
Q_NAMESPACE
QML_NAMED_ELEMENT(DashboardTab)

// The dashboard's tabs, in the sidebar's order (settings sits apart at the
// bottom).
enum Tab { Calls, Knowledge, Ask, Accounts, Settings };
Q_ENUM_NS(Tab)

} // namespace DashboardTabs

using DashboardTab = DashboardTabs::Tab;

// The tab's name: its screen slot in the registry ("calls", "knowledge",
// "ask", "accounts", "settings").
QString tabKey(DashboardTab tab);

// The telemetry event of choosing a tab in the sidebar ("tab_selected_calls", ...).
QString tabSelectedEvent(DashboardTab tab);

// Settings sub-page keys ("integrations", "widget", "dictation", "orvo", "sync",
// "workmemory"), exact and case-sensitive.
bool isSettingsSubPage(const QString &key);

} // namespace ph::dashboard
