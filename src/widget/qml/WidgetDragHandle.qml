import QtQuick
import Parleyhound.Design

// A grid of dots that shows where the widget is dragged from; dragging
// anywhere on the widget's background moves it too.
Item {
    id: root

    property int rows: 3
    property int cols: 2
    property real dotSize: 3.2
    property real spacing: 3.5

    implicitWidth: 20
    implicitHeight: 26

    Column {
        anchors.centerIn: parent
        spacing: root.spacing
        Repeater {
            model: Math.max(0, root.rows)
            Row {
                spacing: root.spacing
                Repeater {
                    model: Math.max(0, root.cols)
                    Rectangle {
                        width: root.dotSize
                        height: root.dotSize
                        radius: root.dotSize / 2
                        color: Theme.phShellDim
                    }
                }
            }
        }
    }
}
