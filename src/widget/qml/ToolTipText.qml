import QtQuick
import Parleyhound.Design

// A small label under its parent while the pointer is over it.
Rectangle {
    id: root

    property bool shown: false
    property string text

    anchors.top: parent.bottom
    anchors.topMargin: 4
    anchors.horizontalCenter: parent.horizontalCenter
    width: label.implicitWidth + 12
    height: label.implicitHeight + 6
    radius: 4
    color: Theme.phShellBright
    visible: shown
    z: 10

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font: Theme.app(11)
        color: Theme.phShellCard
    }
}
