import QtQuick
import Parleyhound.Design

// A faint round placeholder shown while content loads.
Rectangle {
    id: root

    property real size: 32
    property color tint: Theme.ink

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size / 2
    color: Theme.alpha(tint, 0.15)

    ShimmerModifier {}
}
