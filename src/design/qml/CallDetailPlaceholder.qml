import QtQuick
import Parleyhound.Design

// The detail pane with nothing to show.
Item {
    objectName: "callDetailPlaceholder"

    Text {
        anchors.centerIn: parent
        text: qsTr("Select a call")
        font: Theme.app(13)
        color: Theme.phShellBody
    }
}
