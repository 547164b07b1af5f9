import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The call's earlier cues, newest first, one row each; a click opens a row
// (and closes the one that was open). Rows are told apart by their place in
// the history, so cues without an id or repeating one open one at a time.
Column {
    id: root

    // [{row, frame}] newest first, as CanvasText.earlierCues gives them.
    property var entries: []
    // The history row that is open; -1 for none.
    property int expandedRow: -1

    visible: root.entries.length > 0
    spacing: 6

    Text {
        x: 2
        text: "EARLIER"
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
        color: Theme.phShellLabel
    }

    // True for the length of a row's opening or closing.
    property bool toggling: false
    function toggle(row) {
        root.toggling = true;
        toggleEnd.restart();
        root.expandedRow = row;
    }
    Timer {
        id: toggleEnd
        interval: Math.max(50, CanvasMotion.rowDuration)
        onTriggered: root.toggling = false
    }

    Repeater {
        model: root.entries
        PHPlainButton {
            id: cueRow
            required property var modelData
            readonly property var frame: modelData.frame
            readonly property bool expanded: root.expandedRow === modelData.row
            readonly property color tint: CanvasText.severityColor(frame.severity)
            objectName: "historyRow" + modelData.row
            width: root.width
            height: rowColumn.implicitHeight + 16
            clip: resize.running
            accessibleName: titleText.text
            onClicked: root.toggle(cueRow.expanded ? -1 : cueRow.modelData.row)
            // Rows open and close over 0.15 s ease-out; a new cue arriving
            // takes its place at once.
            Behavior on height {
                enabled: root.toggling
                RowToggleAnimation {
                    id: resize
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: cueRow.expanded ? Theme.fill : Theme.phShellCardAlt
            }
            Column {
                id: rowColumn
                x: 10
                y: 8
                width: cueRow.width - 20
                spacing: 8
                Row {
                    width: rowColumn.width
                    spacing: 8
                    Item {
                        width: 14
                        height: 14
                        anchors.verticalCenter: parent.verticalCenter
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: CanvasText.cueSymbol(cueRow.frame.cue_type)
                            color: Theme.alpha(cueRow.tint, 0.7)
                            size: 11
                        }
                    }
                    Text {
                        id: titleText
                        anchors.verticalCenter: parent.verticalCenter
                        width: rowColumn.width - 14 - 8 - 8 - 16
                        text: CanvasText.cueHeadline(cueRow.frame.pill, cueRow.frame.text)
                        textFormat: Text.PlainText
                        wrapMode: cueRow.expanded ? Text.Wrap : Text.NoWrap
                        elide: cueRow.expanded ? Text.ElideNone : Text.ElideRight
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: cueRow.expanded ? Theme.phShellBody : Theme.phShellDim
                    }
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.down"
                        color: Theme.phShellChevron
                        size: 8
                        rotation: cueRow.expanded ? 180 : 0
                        Behavior on rotation {
                            RowToggleAnimation {}
                        }
                    }
                }
                Text {
                    width: rowColumn.width
                    visible: cueRow.expanded && CanvasText.present(cueRow.frame.detail)
                    text: visible ? cueRow.frame.detail : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.phShellBody
                }
                Row {
                    width: rowColumn.width
                    visible: cueRow.expanded && CanvasText.present(cueRow.frame.evidence)
                    spacing: 6
                    Rectangle {
                        width: 2
                        height: evidenceText.height
                        color: Theme.alpha(cueRow.tint, 0.5)
                    }
                    Text {
                        id: evidenceText
                        width: rowColumn.width - 8
                        text: parent.visible ? "\u201C" + cueRow.frame.evidence + "\u201D" : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        font.italic: true
                        color: Theme.phShellDim
                    }
                }
            }
        }
    }
}
