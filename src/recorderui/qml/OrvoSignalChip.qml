import QtQuick
import Parleyhound.Design

// One spotted signal as a small tinted capsule: a symbol and the text as it
// was found.
Rectangle {
    id: chip

    property string icon
    property string text
    property color tint: Theme.phAccent

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Theme.alpha(tint, 0.16)
    border.color: Theme.alpha(tint, 0.4)
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.icon
            color: Theme.phShellBright
            size: 10
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            font: Theme.app(11, Font.DemiBold)
            color: Theme.phShellBright
        }
    }
}
