import QtQuick
import Parleyhound.Design

// The header row of a call's detail: the title with an optional badge, the
// meta line under it, and the caller's accessory (controls) at the right.
Item {
    id: root

    property string title
    property string meta
    property string badge
    default property alias accessory: accessoryRow.data

    implicitHeight: Math.max(texts.implicitHeight, accessoryRow.implicitHeight) + 18

    Column {
        id: texts
        x: 14
        y: 9
        width: Math.max(0, accessoryRow.x - 8 - x)
        spacing: 3

        Row {
            width: parent.width
            spacing: 8
            Text {
                objectName: "callDetailTitle"
                width: Math.min(implicitWidth, parent.width - (badgeItem.visible ? badgeItem.width + 8 : 0))
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                font: Theme.app(13, Font.DemiBold)
                color: Theme.phShellBright
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ShellBadge {
                id: badgeItem
                anchors.verticalCenter: parent.verticalCenter
                visible: root.badge.length > 0
                text: root.badge
            }
        }
        Text {
            objectName: "callDetailMeta"
            width: parent.width
            text: root.meta
            font: Theme.app(10)
            color: Theme.phShellDim
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Row {
        id: accessoryRow
        anchors.right: parent.right
        anchors.rightMargin: 14
        y: 9
        spacing: 10
    }
}
