import QtQuick
import Parleyhound.Design

// A competitor as a small pill: its site icon (guessed from the name: the
// first word, ".com" added when it has no dot) or, until the icon arrives
// and when it fails, a coloured badge with the name's first letter; then
// the name.
Rectangle {
    id: root

    property string name

    readonly property url iconUrl: SettingsBlocks.competitorIconUrl(BrandLogos.faviconBaseUrl, name)
    readonly property bool showsIcon: icon.status === Image.Ready

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 10
    radius: 6
    color: Theme.fill
    Accessible.role: Accessible.StaticText
    Accessible.name: name

    Row {
        id: row
        x: 10
        y: 5
        spacing: 5

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16

            Rectangle {
                objectName: "letterBadge"
                anchors.fill: parent
                visible: !root.showsIcon
                radius: 3
                color: Theme.alpha(SettingsBlocks.badgeColor(root.name), 0.8)

                Text {
                    anchors.centerIn: parent
                    text: BrandLogos.initial(root.name)
                    font: Theme.app(7, Font.Bold)
                    color: "white"
                }
            }
            Image {
                id: icon
                objectName: "pillIcon"
                anchors.fill: parent
                source: BrandLogos.isUsable(root.iconUrl) ? root.iconUrl : ""
                sourceSize.width: 32
                sourceSize.height: 32
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
                visible: root.showsIcon
            }
            CornerMask {
                anchors.fill: parent
                visible: root.showsIcon
                radius: 3
                backdrop: root.color
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.name
            font: Theme.app(11, Font.Medium)
            color: Theme.phShellBody
        }
    }
}
