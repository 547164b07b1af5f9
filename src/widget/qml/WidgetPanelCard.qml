import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// One panel of the widget's stack on its card: drawn while its type is in
// the stack's drawn order, in front of the types before it.
Rectangle {
    id: root

    // "quickTip", "callOpener", "guidance" or "context".
    required property string type
    // The stack's drawn panels, back to front.
    required property var order
    default property alias content: holder.data
    readonly property int place: order.indexOf(type)
    readonly property real shownHeight: visible ? height : 0
    // How long the panel takes to fade out when it leaves the stack (ms);
    // 0 removes it at once.
    property int removalDuration: 0

    objectName: "panel:" + type
    visible: place >= 0 || removal.running
    z: place
    width: parent.width
    height: holder.childrenRect.height + 2
    radius: 12
    color: Theme.phShellCard
    border.width: 1
    border.color: Theme.phTextDisabled
    clip: true

    onPlaceChanged: {
        if (place >= 0) {
            removal.stop();
            opacity = 1;
        } else if (removalDuration > 0) {
            removal.restart();
        }
    }

    NumberAnimation {
        id: removal
        target: root
        property: "opacity"
        from: 1
        to: 0
        duration: root.removalDuration
        easing.type: Easing.BezierSpline
        easing.bezierCurve: CanvasMotion.easeOut
        onFinished: root.opacity = 1
    }

    Item {
        id: holder
        x: 1
        y: 1
        width: parent.width - 2
        height: childrenRect.height
    }
}
