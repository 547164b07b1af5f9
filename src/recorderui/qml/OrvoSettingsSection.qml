import QtQuick
import Parleyhound.Design

// A titled group of the settings page: a symbol and the title, then the
// section's cards (the children), full width.
Column {
    id: root

    property string title
    property string symbol
    default property alias content: body.data

    spacing: 10

    Row {
        spacing: 7

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.symbol
            size: 14
            color: Theme.phShellBody
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: Theme.app(14, Font.DemiBold)
            color: Theme.phShellBright
        }
    }
    Column {
        id: body
        width: root.width
        spacing: 10
    }
}
