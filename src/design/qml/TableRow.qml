import QtQuick
import Parleyhound.Design

// One 44-pt row of a PHDataTable.
Item {
    id: root

    property var columns: []
    property var widths: []
    property var row
    property var cellText
    property Component cellDelegate: null
    property bool tappable: false
    property bool hovering: hover.hovered

    signal tapped

    implicitHeight: 44
    height: 44

    Rectangle {
        anchors.fill: parent
        color: root.hovering && root.tappable ? Theme.input : Theme.alpha(Theme.input, 0)

        Behavior on color {
            HoverColorAnimation {}
        }
    }

    HoverHandler {
        id: hover
        cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: root.tappable
        onTapped: root.tapped()
    }

    Row {
        x: 14
        height: parent.height
        spacing: 10

        Repeater {
            model: root.columns

            Item {
                id: cell

                required property int index
                required property var modelData
                readonly property font cellFont: modelData.tabular ? Theme.appDigits(12) : Theme.app(12)
                readonly property color cellColor: modelData.quiet ? Theme.phShellDim : Theme.phShellBody

                width: root.widths[index] ?? 0
                height: parent.height
                clip: true

                Text {
                    visible: root.cellDelegate === null && !cell.modelData.tabular
                    anchors.fill: parent
                    text: visible && typeof root.cellText === "function" ? root.cellText(root.row, cell.index) : ""
                    font: cell.cellFont
                    color: cell.cellColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: cell.modelData.alignment ?? Text.AlignLeft
                }
                TabularText {
                    visible: root.cellDelegate === null && cell.modelData.tabular === true
                    anchors.verticalCenter: parent.verticalCenter
                    x: (cell.modelData.alignment ?? Qt.AlignLeft) & Qt.AlignRight ? cell.width - width
                        : (cell.modelData.alignment ?? Qt.AlignLeft) & Qt.AlignHCenter ? (cell.width - width) / 2 : 0
                    text: visible && typeof root.cellText === "function" ? root.cellText(root.row, cell.index) : ""
                    font: cell.cellFont
                    color: cell.cellColor
                }
                Loader {
                    anchors.fill: parent
                    active: root.cellDelegate !== null
                    sourceComponent: root.cellDelegate
                    property var row: root.row
                    property int columnIndex: cell.index
                    property font cellFont: cell.cellFont
                    property color cellColor: cell.cellColor
                }
            }
        }
    }
}
