pragma Singleton

import QtQuick
import Parleyhound.Design

// The four shared animation curves: cubic Bézier control points (end points
// fixed at (0, 0) and (1, 1)) and durations in milliseconds. Use them as
//   easing.type: Easing.BezierSpline; easing.bezierCurve: ShellMotion.hoverCurve
QtObject {
    // Entrances (ShellScreenIn) and larger reveals.
    readonly property var enterCurve: [0.16, 1.0, 0.3, 1.0, 1, 1]
    readonly property int enterDuration: 240
    // Hover changes of rows, chevrons and buttons; section toggles.
    readonly property var hoverCurve: [0.4, 0.0, 0.2, 1.0, 1, 1]
    readonly property int hoverDuration: 140
    // Step changes of containers and dialogs.
    readonly property var standardCurve: [0.4, 0.0, 0.2, 1.0, 1, 1]
    readonly property int standardDuration: 150
    // Small, quick steps.
    readonly property var quickCurve: [0.4, 0.0, 0.2, 1.0, 1, 1]
    readonly property int quickDuration: 80
}
