import QtQuick
import QtQuick.Shapes
import Parleyhound.Design

// The boards' backdrop: a gradient from the top-left to the bottom-right
// corner, dark enough for the widget's glass and glow to show. The dictation
// board uses its first two colours only.
Shape {
    id: root

    property bool twoStops: false

    ShapePath {
        strokeWidth: -1
        startX: 0
        startY: 0

        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: root.width
            y2: root.height

            GradientStop {
                position: 0
                color: Theme.fromHex("6E6B64")
            }
            GradientStop {
                position: root.twoStops ? 1 : 0.5
                color: Theme.fromHex("4A4842")
            }
            GradientStop {
                position: 1
                color: root.twoStops ? Theme.fromHex("4A4842") : Theme.fromHex("7A776F")
            }
        }

        PathLine {
            x: root.width
            y: 0
        }
        PathLine {
            x: root.width
            y: root.height
        }
        PathLine {
            x: 0
            y: root.height
        }
        PathLine {
            x: 0
            y: 0
        }
    }
}
