import QtQuick
import Parleyhound.Design

// A titled card of a call's detail: a symbol and a title over the content.
ShellCard {
    id: root

    property string title
    property string icon
    default property alias cardContent: body.data

    width: parent ? parent.width : implicitWidth

    Column {
        width: parent.width
        spacing: 10
        Row {
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.icon
                size: 12
                color: Theme.phShellBright
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                font: Theme.app(12, Font.DemiBold)
                color: Theme.phShellBright
            }
        }
        Column {
            id: body
            width: parent.width
        }
    }
}
