import QtQuick
import Parleyhound.Design

// The hover curve (ShellMotion.hover) for colour changes:
//   Behavior on color { HoverColorAnimation {} }
ColorAnimation {
    duration: ShellMotion.hoverDuration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: ShellMotion.hoverCurve
}
