import QtQuick
import Parleyhound.Dashboard
import Parleyhound.Shell
import Parleyhound.Design

// Everything right of the sidebar: the open brief or the selected tab's
// screen, the home panel beside Ask, and the new-call dialog over it all.
// The screens themselves come from other parts of the application; until
// they arrive each shows as a named placeholder.
Rectangle {
    id: root

    required property AppShell shell
    readonly property DashboardState state: shell.dashState

    // One call of the list as a line: title, length and score when known.
    function callLine(row: var): string {
        const parts = [row.callTitle ?? qsTr("Untitled call")]
        if (row.durationMinutes !== undefined)
            parts.push(qsTr("%n min", "", row.durationMinutes))
        if (row.callScore !== undefined)
            parts.push(qsTr("score %1").arg(Math.round(row.callScore)))
        return parts.join(" · ")
    }

    objectName: "detailPane"
    color: Theme.phShellContent
    clip: true

    Loader {
        id: mainLayer
        anchors.fill: parent
        sourceComponent: root.state.selectedBriefCallId !== undefined && root.state.selectedBriefCallId !== null
                         ? brief : tabArea
    }

    Component {
        id: brief
        NamedPlaceholder {
            name: "CallBriefView"
            detail: qsTr("The pre-call brief of call %1.").arg(root.state.selectedBriefCallId)
            actions: [{ text: qsTr("Close"), run: () => root.state.selectedBriefCallId = null }]
        }
    }

    Component {
        id: tabArea
        Row {
            Loader {
                width: parent.width - (homePanel.visible ? homePanel.width : 0)
                height: parent.height
                sourceComponent: {
                    switch (root.state.tab) {
                    case DashboardTab.Calls: return calls
                    case DashboardTab.Knowledge: return knowledge
                    case DashboardTab.Ask: return ask
                    case DashboardTab.Accounts: return accounts
                    default: return settings
                    }
                }
            }
            NamedPlaceholder {
                id: homePanel
                objectName: "placeholder:UpcomingActivitiesPanel"
                visible: root.state.tab === DashboardTab.Ask
                width: root.shell.homePanelWidth(root.width)
                height: parent.height
                name: "UpcomingActivitiesPanel"
                detail: qsTr("At a glance")
                color: Theme.phShellSide
            }
        }
    }

    Component {
        id: calls
        NamedPlaceholder {
            // The selected backend call's row, when it is in the list.
            readonly property var selectedRow: root.state.allCalls.find(row => row.id === root.state.selectedCallId)

            name: "CallsView"
            detail: root.state.isLoadingAllCalls ? qsTr("Loading calls…")
                  : selectedRow ? root.callLine(selectedRow)
                  : qsTr("%n call(s) loaded.", "", root.state.allCalls.length)
            actions: root.shell.isSignedIn
                     ? [{ text: qsTr("New call"), run: () => root.state.showNewCall = true },
                        { text: qsTr("Recorder settings"), run: () => root.shell.openRecorderSettings() }]
                     : [{ text: qsTr("Recorder settings"), run: () => root.shell.openRecorderSettings() }]
            Component.onCompleted: root.state.refreshAllCallsIfStale()
        }
    }
    Component {
        id: knowledge
        NamedPlaceholder {
            name: "SalesKnowledgeRootView"
            detail: qsTr("Intelligence and files about what you sell.")
        }
    }
    Component {
        id: ask
        NamedPlaceholder {
            name: "ChatView"
            detail: qsTr("Ask about your calls, accounts and meetings.")
        }
    }
    Component {
        id: accounts
        NamedPlaceholder {
            name: "AccountsRootView"
            detail: qsTr("The companies and people you meet.")
        }
    }
    Component {
        id: settings
        NamedPlaceholder {
            name: root.state.showIntegrations ? "IntegrationSettingsView"
                : root.state.showWidgetSettings ? "WidgetSettingsView"
                : root.state.showDictationSettings ? "DictationSettingsView"
                : root.state.showOrvoSettings ? "OrvoSettingsView"
                : root.state.showSyncSettings ? "SyncSettingsView"
                : root.state.showWorkMemory ? "WorkMemorySettingsView"
                : "DashboardSettingsView"
            detail: qsTr("Settings")
        }
    }

    // The new-call dialog over a dimmed pane; a click on the dimming closes it.
    Item {
        id: newCallLayer
        objectName: "newCallLayer"
        anchors.fill: parent
        visible: opacity > 0
        opacity: root.state.showNewCall ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: 150
                easing.type: Easing.OutQuad
            }
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.alpha("black", 0.5)
            MouseArea {
                anchors.fill: parent
                onClicked: root.state.showNewCall = false
            }
        }
        NamedPlaceholder {
            anchors.centerIn: parent
            width: 460
            height: 320
            radius: 14
            scale: 0.95 + 0.05 * newCallLayer.opacity
            name: "NewCallModal"
            detail: qsTr("Start a new call.")
            actions: [{ text: qsTr("Cancel"), run: () => root.state.showNewCall = false }]
        }
    }
}
