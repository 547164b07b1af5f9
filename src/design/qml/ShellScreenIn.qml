import QtQuick
import Parleyhound.Design

// The entrance of a screen: its content (the children) fades in while rising
// 6 pt into place when first shown, and again whenever `value` changes.
Item {
    id: root

    property var value
    readonly property bool shown: holder.opacity === 1 && holder.y === 0
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    onValueChanged: {
        if (ready)
            entrance.restart();
    }
    property bool ready: false
    Component.onCompleted: {
        ready = true;
        entrance.start();
    }

    Item {
        id: holder
        width: root.width
        height: root.height
        opacity: 0
        y: 6
    }

    ParallelAnimation {
        id: entrance

        NumberAnimation {
            target: holder
            property: "opacity"
            from: 0
            to: 1
            duration: ShellMotion.enterDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: ShellMotion.enterCurve
        }
        NumberAnimation {
            target: holder
            property: "y"
            from: 6
            to: 0
            duration: ShellMotion.enterDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: ShellMotion.enterCurve
        }
    }
}
