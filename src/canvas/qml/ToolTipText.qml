import QtQuick
import Parleyhound.Design

// A small tooltip under its parent while `shown`, after a short wait.
Rectangle {
    id: root
    property bool shown: false
    property string text

    visible: root.shown && wait.done
    anchors.top: parent.bottom
    anchors.topMargin: 4
    anchors.right: parent.right
    z: 100
    width: label.implicitWidth + 12
    height: label.implicitHeight + 6
    radius: 4
    color: Theme.phShellBody
    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font: Theme.app(11)
        color: Theme.phShellCard
    }
    Timer {
        id: wait
        property bool done: false
        interval: 600
        running: root.shown
        onRunningChanged: if (running) done = false
        onTriggered: done = true
    }
}
