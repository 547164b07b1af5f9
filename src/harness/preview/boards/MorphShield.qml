import QtQuick
import Qt5Compat.GraphicalEffects
import Parleyhound.Design
import Parleyhound.Widget

// The shield badge of the motion frames: the product's shield inside a
// coloured ring, with a faint red glow around it while `glow` is above zero.
// The glow is its stroked circle blurred (radius 3), drawn once and kept: a
// still frame redraws nothing while it stays as it is. Where the scene graph
// runs no shaders (the software renderer) the circle shows unblurred.
Item {
    id: shield

    property color ringColor
    property real ringWidth: 1.5
    property real glow: 0
    property real size: 24
    property color glowColor

    implicitWidth: size + 11
    implicitHeight: size + 11

    Item {
        objectName: "shieldGlow"
        anchors.centerIn: parent
        visible: shield.glow > 0.01
        width: shield.size + 9
        height: width
        opacity: shield.glow * 0.35

        Rectangle {
            id: glowCircle
            objectName: "shieldGlowCircle"
            anchors.fill: parent
            // The blur draws it when it can.
            visible: !blur.active
            radius: width / 2
            color: "transparent"
            border.width: 5
            border.color: shield.glowColor
        }
        Loader {
            id: blur
            objectName: "shieldGlowBlur"
            anchors.fill: parent
            active: shield.GraphicsInfo.shaderType === GraphicsInfo.RhiShader
            sourceComponent: GaussianBlur {
                source: glowCircle
                radius: 3
                samples: 7
                transparentBorder: true
                cached: true
            }
        }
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
