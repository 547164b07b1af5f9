import QtQuick
import Parleyhound.Design

// The accent "Record" capsule; it keeps its natural width.
OrvoPressStyle {
    id: pill

    Accessible.name: qsTr("Record")

    Rectangle {
        implicitWidth: label.implicitWidth + 28
        implicitHeight: label.implicitHeight + 14
        width: implicitWidth
        height: implicitHeight
        radius: height / 2
        color: Theme.phAccent

        Text {
            id: label
            anchors.centerIn: parent
            text: qsTr("Record")
            font: Theme.app(13)
            color: "white"
            wrapMode: Text.NoWrap
        }
    }
}
