import QtQuick
import Parleyhound.Canvas

// A tile expanding or collapsing, the zoom and the latest-cue bar: ease-out
// over CanvasMotion.tileDuration (0.18 s).
//   Behavior on implicitHeight { TileToggleAnimation {} }
NumberAnimation {
    duration: CanvasMotion.tileDuration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: CanvasMotion.easeOut
}
