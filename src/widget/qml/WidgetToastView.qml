import QtQuick
import Parleyhound.Design

// One toast: the kind's symbol and up to two lines of text on a translucent
// card with a thin outline and a soft shadow (no blur on X11).
Item {
    id: root

    property string message
    property bool isError: true
    property real maximumWidth: 460

    implicitWidth: Math.min(row.implicitWidth, maximumWidth - 28) + 28
    implicitHeight: row.implicitHeight + 20

    // The shadow: black at 0.4, 10 soft, 4 down.
    Repeater {
        model: 5
        Rectangle {
            required property int index
            x: -index * 2
            y: 4 - index * 2 + 2
            width: root.width + index * 4
            height: root.height + index * 4
            radius: 12 + index * 2
            color: Qt.rgba(0, 0, 0, 0.4 / 5 / (index + 1))
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.alpha(Theme.phShellCard, 0.92)
        border.width: 1
        border.color: Theme.alpha(Theme.phBorderLight, 0.4)
    }

    Row {
        id: row
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.isError ? "exclamationmark.triangle.fill" : "info.circle.fill"
            size: 13
            color: root.isError ? Theme.phError : Theme.phAccent
        }
        Text {
            objectName: "toastText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.maximumWidth - 28 - 21)
            text: root.message
            font: Theme.app(13, Font.Medium)
            color: Theme.phShellBright
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
