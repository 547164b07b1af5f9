import QtQuick
import QtQuick.Controls
import Parleyhound.Dashboard
import Parleyhound.Shell
import Parleyhound.Design

// Everything right of the sidebar: the open brief or the selected tab's
// screen, the home panel beside Ask, and the new-call dialog over it all.
// The screens come from the features that registered them (ScreenRegistry);
// until they arrive each shows as a named placeholder.
Rectangle {
    id: root

    required property AppShell shell
    readonly property DashboardState state: shell.dashState

    // What stands in for the tabs whose screens no feature has registered yet.
    readonly property var tabPlaceholders: ({})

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
        ScreenHost {
            placement: Placement.Detail
            slot: "brief"
            screenProperties: ({ shell: root.shell })
            placeholderName: "CallBriefView"
            placeholderDetail: qsTr("The pre-call brief of call %1.").arg(root.state.selectedBriefCallId)
            placeholderActions: [{ text: qsTr("Close"), run: () => root.state.selectedBriefCallId = null }]
        }
    }

    Component {
        id: tabArea
        Row {
            ScreenHost {
                width: parent.width - (homePanel.visible ? homePanel.width : 0)
                height: parent.height
                placement: Placement.Tab
                slot: root.state.tabKey
                screenProperties: ({ shell: root.shell })
                placeholderName: root.tabPlaceholders[slot]?.name ?? slot
                placeholderDetail: root.tabPlaceholders[slot]?.detail ?? ""
            }
            ScreenHost {
                id: homePanel
                visible: root.state.tab === DashboardTab.Ask
                width: root.shell.homePanelWidth(root.width)
                height: parent.height
                placement: Placement.Detail
                slot: "home"
                screenProperties: ({ shell: root.shell })
                placeholderName: "UpcomingActivitiesPanel"
                placeholderDetail: qsTr("At a glance")
            }
        }
    }

    // The new-call dialog, modal over the whole window: the window dims, the
    // sidebar and title bar take no clicks, a click outside or Escape closes
    // it, and the keyboard focus moves into it.
    Popup {
        id: newCallDialog
        objectName: "newCallLayer"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 560
        height: Math.min(640, root.height - 40)
        padding: 0
        modal: true
        focus: true
        visible: root.state.showNewCall
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: {
            const screen = (contentItem as ScreenHost).item;
            if (screen && typeof screen.focusFirstAction === "function")
                screen.focusFirstAction();
        }
        onClosed: root.state.showNewCall = false

        Overlay.modal: Rectangle {
            color: Theme.alpha("black", 0.5)
        }
        enter: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 150
                easing.type: Easing.OutQuad
            }
            NumberAnimation {
                property: "scale"
                from: 0.95
                to: 1
                duration: 150
                easing.type: Easing.OutQuad
            }
        }
        exit: Transition {
            NumberAnimation {
                property: "opacity"
                to: 0
                duration: 150
                easing.type: Easing.OutQuad
            }
        }
        background: null
        contentItem: ScreenHost {
            placement: Placement.Detail
            slot: "new-call"
            screenProperties: ({ shell: root.shell })
            placeholderName: "NewCallModal"
            placeholderDetail: qsTr("Start a new call.")
            placeholderActions: [{ text: qsTr("Cancel"), run: () => root.state.showNewCall = false }]
        }
    }
}
