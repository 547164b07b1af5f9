import QtQuick
import Parleyhound.Dashboard
import Parleyhound.Design

// The strip along the top of the dashboard: the sidebar toggle and the Back
// and Forward buttons of the history. The desktop draws the window's own
// buttons in its frame, so the bar keeps only a small leading space.
Rectangle {
    id: root

    required property AppShell shell
    property real barHeight: 44
    property real leadingSpace: 16

    objectName: "titleBar"
    height: barHeight
    color: Theme.phShellSide

    Row {
        anchors.left: parent.left
        anchors.leftMargin: root.leadingSpace
        anchors.verticalCenter: parent.verticalCenter

        TitleBarButton {
            objectName: "sidebarToggle"
            icon: "sidebar.left"
            iconSize: 15
            help: qsTr("Toggle Sidebar")
            tint: root.shell.sidebarVisible ? Theme.phShellBright : Theme.phShellNav
            onClicked: root.shell.toggleSidebar()
        }
        Item {
            width: 10
            height: 1
        }
        TitleBarButton {
            objectName: "backButton"
            icon: "chevron.left"
            help: qsTr("Back")
            enabled: root.shell.navHistory.canGoBack
            onClicked: root.shell.goBack()
        }
        Item {
            width: 2
            height: 1
        }
        TitleBarButton {
            objectName: "forwardButton"
            icon: "chevron.right"
            help: qsTr("Forward")
            enabled: root.shell.navHistory.canGoForward
            onClicked: root.shell.goForward()
        }
    }

    ShellHairline {
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
