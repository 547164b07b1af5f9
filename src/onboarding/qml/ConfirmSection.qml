import QtQuick
import Parleyhound.Design

// One card of the confirmation step: a symbol and an upper-case title, a
// count badge at the trailing edge (only for a count of 1 or more), and the
// section's content below.
Item {
    id: root

    property string title
    property string icon
    property int count: 0
    default property alias content: body.data

    objectName: "section:" + title
    width: parent ? parent.width : 0
    implicitHeight: card.height + 14

    Rectangle {
        id: card
        width: parent.width
        height: column.implicitHeight + 36
        radius: 16
        color: Theme.phShellCard
        border.color: Theme.phHair
        border.width: 1

        Column {
            id: column
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 12

            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, badge.height)

                SymbolIcon {
                    id: symbol
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.icon
                    size: 12
                    color: Theme.phShellMuted
                }
                Text {
                    id: heading
                    x: 25
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.title.toUpperCase()
                    font: Theme.tracked(Theme.app(11, Font.DemiBold), 0.4)
                    color: Theme.phShellLabel
                }
                Rectangle {
                    id: badge
                    objectName: "countBadge"
                    visible: root.count >= 1
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 14
                    height: badgeText.implicitHeight + 4
                    radius: 6
                    color: Theme.fill
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: root.count
                        font: Theme.app(11, Font.DemiBold)
                        color: Theme.phShellMuted
                    }
                }
            }
            Column {
                id: body
                width: parent.width
                spacing: 0
            }
        }
    }
}
