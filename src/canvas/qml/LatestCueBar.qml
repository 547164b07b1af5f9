import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The floating capsule with the newest cue: its symbol and headline (two
// lines at most) on a white capsule outlined in the cue's tint.
Item {
    id: root

    property var frame: ({})
    readonly property color tint: CanvasText.severityColor(root.frame.severity)
    readonly property string headline: CanvasText.cueHeadline(root.frame.pill, root.frame.text)

    implicitWidth: Math.min(560, row.implicitWidth + 32)
    implicitHeight: row.implicitHeight + 22

    Rectangle {
        id: capsule
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha(Theme.phCard, 0.96)
        border.width: 1
        border.color: Theme.alpha(root.tint, 0.5)
    }
    Rectangle {
        // The shadow under the capsule.
        z: -1
        anchors.fill: capsule
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        radius: capsule.radius
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    Row {
        id: row
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        SymbolIcon {
            objectName: "latestCueSymbol"
            anchors.verticalCenter: parent.verticalCenter
            name: CanvasText.cueSymbol(root.frame.cue_type)
            color: root.tint
            size: 15
        }
        Text {
            objectName: "latestCueHeadline"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 560 - 32 - 25)
            text: root.headline
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Theme.app(15, Font.DemiBold)
            color: Theme.phText
        }
    }
}
