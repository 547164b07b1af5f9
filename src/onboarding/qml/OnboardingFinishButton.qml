import QtQuick
import Parleyhound.Design

// The step's full-width dark button, at least 48 high.
PHPlainButton {
    id: root

    property string title

    accessibleName: title
    focusRadius: 12
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(48, label.implicitHeight + 24)
    height: implicitHeight
    opacity: !enabled ? 0.6 : pressed ? 0.7 : 1

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.phAccent
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: root.title
        font: Theme.app(16, Font.Medium)
        color: "white"
    }
}
