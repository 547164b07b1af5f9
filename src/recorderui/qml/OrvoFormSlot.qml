import QtQuick
import Parleyhound.Design

// One form of the recorder widget and its way in and out: it enters fading
// in from `enterScale` and leaves fading out to `leaveScale` (1: opacity
// only), scaled about `origin`, when the change of mode asked for the widget
// animation; otherwise it appears and goes at once. The form exists only
// while it is shown or still leaving.
Item {
    id: slot

    property bool shown: false
    property bool animated: true
    property real enterScale: 1
    property real leaveScale: 1
    property Component form
    readonly property Item item: loader.item as Item

    implicitWidth: item ? item.implicitWidth : 0
    implicitHeight: item ? item.implicitHeight : 0
    width: implicitWidth
    height: implicitHeight
    opacity: 0
    visible: opacity > 0
    enabled: shown

    Loader {
        id: loader
        active: slot.shown || slot.opacity > 0
        sourceComponent: slot.form
    }

    ParallelAnimation {
        id: enter
        NumberAnimation { target: slot; property: "opacity"; to: 1; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
        NumberAnimation { target: slot; property: "scale"; to: 1; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
    }
    ParallelAnimation {
        id: leave
        NumberAnimation { target: slot; property: "opacity"; to: 0; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
        NumberAnimation { target: slot; property: "scale"; to: slot.leaveScale; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
    }

    function follow() {
        enter.stop();
        leave.stop();
        if (shown && animated) {
            scale = enterScale;
            opacity = 0.001; // keeps the form while it fades in
            enter.start();
        } else if (shown) {
            scale = 1;
            opacity = 1;
        } else if (animated && opacity > 0) {
            leave.start();
        } else {
            opacity = 0;
        }
    }
    onShownChanged: follow()
    Component.onCompleted: if (shown) { scale = 1; opacity = 1 }
}
