import QtQuick
import Parleyhound.Design

// One attendee: initials in a 36-pt disc (the user's own entry ringed), and
// on hover a dark card with the name and e-mail above it.
Item {
    id: root

    property string initials
    property string name
    property string email
    property bool isSelf: false

    implicitWidth: 36
    implicitHeight: 36
    z: hover.containsMouse ? 10 : 0

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: root.isSelf ? Theme.fillHover : Theme.fill
        border.width: root.isSelf ? 1.5 : 0
        border.color: Theme.phHair
    }
    Text {
        anchors.centerIn: parent
        text: root.initials
        font: Theme.app(13, Font.DemiBold)
        color: Theme.phShellBright
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
    }
    Rectangle {
        objectName: "hoverCard"
        anchors.horizontalCenter: parent.horizontalCenter
        y: -44
        width: card.implicitWidth + 16
        height: card.implicitHeight + 12
        radius: 6
        color: Theme.ink
        opacity: hover.containsMouse ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 150
                easing.type: Easing.InOutQuad
            }
        }
        Column {
            id: card
            x: 8
            y: 6
            spacing: 2
            Text {
                text: root.name
                font: Theme.app(11, Font.DemiBold)
                color: "white"
            }
            Text {
                visible: root.email !== ""
                text: root.email
                font: Theme.app(10)
                color: Theme.alpha("white", 0.7)
            }
        }
    }
}
