import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// A faint rounded placeholder shown while content loads. Without a
// `fixedWidth` it takes the width its layout offers.
Rectangle {
    id: root

    property var fixedWidth
    property real cornerRadius: 6
    property color tint: Theme.ink

    implicitWidth: typeof fixedWidth === "number" ? fixedWidth : 0
    implicitHeight: 12
    Layout.fillWidth: typeof fixedWidth !== "number"
    radius: cornerRadius
    color: Theme.alpha(tint, 0.12)

    ShimmerModifier {}
}
