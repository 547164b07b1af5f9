import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// One chip of the filter bar: a symbol and a text, drawn stronger while its
// filter is set. Pressing it runs `clicked`.
PHPlainButton {
    id: chip

    property string symbol
    property string text
    property bool active
    property string tip

    width: row.implicitWidth + 16
    height: 24
    accessibleName: text
    ToolTip.visible: containsMouse && tip.length > 0
    ToolTip.text: tip

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: chip.active ? Theme.phCardInner : "transparent"
        border.width: 1
        border.color: chip.active ? Theme.phHair : Theme.phHairSoft
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.symbol
            size: 10
            color: chip.active ? Theme.phShellBright : Theme.phShellDim
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font: Theme.app(11)
            color: chip.active ? Theme.phShellBright : Theme.phShellDim
        }
    }
}
