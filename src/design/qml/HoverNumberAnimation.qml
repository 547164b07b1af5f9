import QtQuick
import Parleyhound.Design

// The hover curve (ShellMotion.hover) for numbers (offsets, heights, mixes):
//   Behavior on x { HoverNumberAnimation {} }
NumberAnimation {
    duration: ShellMotion.hoverDuration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: ShellMotion.hoverCurve
}
