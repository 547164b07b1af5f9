import QtQuick
import Parleyhound.Design
import Parleyhound.Widget

// The shield badge of the motion frames: the product's shield inside a
// coloured ring, with a faint red glow around it while `glow` is above zero.
Item {
    id: shield

    property color ringColor
    property real ringWidth: 1.5
    property real glow: 0
    property real size: 24
    property color glowColor

    implicitWidth: size + 11
    implicitHeight: size + 11

    Rectangle {
        objectName: "shieldGlow"
        anchors.centerIn: parent
        visible: shield.glow > 0.01
        width: shield.size + 9
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 5
        border.color: shield.glowColor
        opacity: shield.glow * 0.35
    }
    Rectangle {
        objectName: "shieldRing"
        anchors.centerIn: parent
        width: shield.size + 7
        height: width
        radius: width / 2
        color: "transparent"
        border.width: shield.ringWidth
        border.color: shield.ringColor
    }
    WidgetShieldIcon {
        anchors.centerIn: parent
        size: shield.size
    }
}
