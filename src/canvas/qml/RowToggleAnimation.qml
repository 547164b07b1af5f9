import QtQuick
import Parleyhound.Canvas

// A list row opening or closing: ease-out over CanvasMotion.rowDuration
// (0.15 s).
NumberAnimation {
    duration: CanvasMotion.rowDuration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: CanvasMotion.easeOut
}
