import QtQuick
import Parleyhound.Design

// A count with its symbol on a tinted capsule.
Rectangle {
    id: root

    property string icon
    property string text

    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 12
    radius: height / 2
    color: Theme.alpha(Theme.phShellBright, 0.16)

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 10
            color: Theme.phShellBright
        }
        Text {
            objectName: "pillText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: Theme.app(11, Font.Medium)
            color: Theme.phShellBright
        }
    }
}
