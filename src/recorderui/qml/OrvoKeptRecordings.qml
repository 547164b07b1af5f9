import QtQuick
import Parleyhound.Design
import Parleyhound.RecorderUI

// The recordings kept on disk that are not stored meetings yet, one line
// each with what they wait for, and Retry. Hidden while there are none.
Column {
    id: kept

    readonly property var controller: RecorderUi.controller
    readonly property var rows: controller ? controller.keptRecordings : null

    visible: rows !== null && rows.count > 0
    spacing: 4

    Repeater {
        model: kept.rows
        delegate: Item {
            id: row

            required property string text

            width: kept.width
            implicitHeight: line.implicitHeight

            Text {
                id: line
                width: row.width
                text: row.text
                wrapMode: Text.Wrap
                font: Theme.app(11)
                color: Theme.phShellMuted
            }
        }
    }
    Text {
        objectName: "keptRecordingsRetry"
        text: qsTr("Retry")
        font: Theme.app(11, Font.DemiBold)
        color: Theme.phAccent
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: kept.controller.retryKept()

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: kept.controller.retryKept()
        }
    }
}
