import QtQuick
import Parleyhound.Design

// Ready to record: the idle shield, a line of invitation and the Record
// capsule, 460 points wide unless framed narrower (the line then elides).
PHGlassContainer {
    id: bar

    property real barWidth: 460

    signal record()

    radius: 24

    Item {
        width: bar.barWidth
        height: Math.max(shield.implicitHeight, pill.implicitHeight) + 14

        OrvoShield {
            id: shield
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            size: 24
            status: "idle"
        }
        Text {
            anchors.left: shield.right
            anchors.leftMargin: 10
            anchors.right: pill.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Ready to record, I'll catch the signals")
            font: Theme.app(13, Font.Medium)
            color: Theme.phShellMuted
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        RecordPill {
            id: pill
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            onClicked: bar.record()
        }
    }
}
