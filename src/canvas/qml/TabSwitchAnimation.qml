import QtQuick
import Parleyhound.Canvas

// A switch between tabs or sub-tabs, and a chip opening: ease-in-out over
// CanvasMotion.tabDuration (0.15 s).
NumberAnimation {
    duration: CanvasMotion.tabDuration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: CanvasMotion.easeInOut
}
