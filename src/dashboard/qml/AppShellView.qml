import QtQuick
import Parleyhound.Dashboard
import Parleyhound.Design

// The dashboard frame: the title bar across the top, the sidebar on the left
// and the detail pane filling the rest.
Item {
    id: root

    required property AppShell shell

    objectName: "appShell"
    implicitWidth: 900
    implicitHeight: 620

    Component.onCompleted: shell.appeared()
    Component.onDestruction: shell.disappeared()

    Column {
        anchors.fill: parent

        CustomTitleBar {
            width: parent.width
            shell: root.shell
            barHeight: 44
        }
        Row {
            width: parent.width
            height: parent.height - 44

            SidebarContent {
                width: 216
                height: parent.height
                visible: root.shell.sidebarVisible
                shell: root.shell
            }
            DetailContent {
                width: parent.width - (root.shell.sidebarVisible ? 216 : 0)
                height: parent.height
                shell: root.shell
            }
        }
    }
}
