import QtQuick
import Parleyhound.Dashboard
import Parleyhound.Shell

// The settings tab: the page registered for the open sub-page key, or the
// main settings page for none.
ScreenHost {
    id: root

    required property AppShell shell

    // What stands in for the pages no feature has registered yet.
    readonly property var pageNames: ({
        "": "DashboardSettingsView",
        integrations: "IntegrationSettingsView",
        widget: "WidgetSettingsView",
        dictation: "DictationSettingsView",
        orvo: "OrvoSettingsView",
        sync: "SyncSettingsView",
        workmemory: "WorkMemorySettingsView"
    })

    placement: Placement.SettingsPage
    slot: shell.dashState.settingsPage
    screenProperties: ({ shell: root.shell })
    placeholderName: pageNames[slot] ?? slot
    placeholderDetail: qsTr("Settings")
}
