import QtQuick
import Parleyhound.Design

// A spinner with an optional caption, centred in all the space offered.
Item {
    id: root

    // Absent (undefined): the spinner alone.
    property var title

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12

        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 24
            color: Theme.phAccent
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: typeof root.title === "string"
            text: visible ? root.title : ""
            font: Theme.app(14)
            color: Theme.phShellBody
        }
    }
}
