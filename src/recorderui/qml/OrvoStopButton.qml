import QtQuick
import Parleyhound.Design

// The red stop square; `labeled` adds the word "Stop" on a neutral capsule.
// Unlabeled it is a 27-point transparent square around the mark.
OrvoPressStyle {
    id: stop

    property bool labeled: false

    Accessible.name: qsTr("Stop")

    Rectangle {
        implicitWidth: row.implicitWidth + (stop.labeled ? 28 : 16)
        implicitHeight: row.implicitHeight + 16
        width: implicitWidth
        height: implicitHeight
        radius: stop.labeled ? height / 2 : 0
        color: stop.labeled ? Theme.fill : "transparent"

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 7
            Rectangle {
                objectName: "stopMark"
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                radius: 3
                color: Theme.phError
            }
            Text {
                visible: stop.labeled
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Stop")
                font: Theme.app(13)
                color: Theme.phShellBright
            }
        }
    }
}
