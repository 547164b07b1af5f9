import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// One signal captured during the call as a chip; a click unfolds its label
// again with a competitor note or the time it was captured.
Column {
    id: root

    property var signal: ({})
    property bool expanded: false

    spacing: 0

    PHPlainButton {
        id: chip
        objectName: "signalChip"
        width: chipRow.implicitWidth + 20
        height: chipRow.implicitHeight + 10
        accessibleName: root.signal.label ?? ""
        onClicked: root.expanded = !root.expanded
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.fill
            border.width: 1
            border.color: Theme.phHair
        }
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: CanvasText.signalSymbol(root.signal.kind ?? "")
                color: Theme.phShellDim
                size: 12
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.signal.label ?? ""
                textFormat: Text.PlainText
                font: Theme.app(12)
                color: Theme.phShellBody
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.expanded ? "chevron.up" : "chevron.down"
                color: Theme.phShellChevron
                size: 9
            }
        }
    }

    Column {
        id: detail
        objectName: "signalDetail"
        // Fades in moving down from the chip, and back (0.15 s ease-in-out).
        opacity: root.expanded ? 1 : 0
        visible: opacity > 0
        transform: Translate {
            y: root.expanded ? 0 : -detail.height
            Behavior on y {
                TabSwitchAnimation {}
            }
        }
        Behavior on opacity {
            TabSwitchAnimation {}
        }
        leftPadding: 10
        rightPadding: 10
        topPadding: 6
        bottomPadding: 2
        spacing: 4
        Text {
            text: root.signal.label ?? ""
            textFormat: Text.PlainText
            font: Theme.app(12, Font.Medium)
            color: Theme.phShellBody
        }
        Text {
            readonly property bool competitor: root.signal.kind === "competitor"
            visible: competitor || (root.signal.at !== undefined && root.signal.at !== null)
            text: competitor ? "Battlecard differentiators coming in Phase 3." : (visible ? root.signal.at : "")
            textFormat: Text.PlainText
            font: competitor ? Theme.appItalic(11) : Theme.appDigits(11)
            color: Theme.phShellDim
        }
    }
}
