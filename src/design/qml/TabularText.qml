import QtQuick
import Parleyhound.Design

// A line of text whose digits each take the width of "0", so that times,
// counts and figures keep their width as they change.
Row {
    id: root

    property string text
    property font font: Theme.app(12)
    property color color: Theme.phShellBody

    baselineOffset: metrics.ascent

    FontMetrics {
        id: metrics
        font: root.font
    }

    Repeater {
        model: root.text.split("")

        Text {
            required property string modelData

            text: modelData
            font: root.font
            color: root.color
            width: modelData >= "0" && modelData <= "9" ? metrics.advanceWidth("0") : implicitWidth
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
