import QtQuick
import Parleyhound.Design

// Pause while recording (two bars and "Pause"), Resume while paused (a play
// symbol and "Resume"), on a neutral capsule.
OrvoPressStyle {
    id: pause

    property bool isPaused: false

    Accessible.name: isPaused ? qsTr("Resume") : qsTr("Pause")

    Rectangle {
        implicitWidth: row.implicitWidth + 28
        implicitHeight: row.implicitHeight + 16
        width: implicitWidth
        height: implicitHeight
        radius: height / 2
        color: Theme.fill

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 7
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: pause.isPaused ? 8.5 : bars.implicitWidth
                height: 11
                SymbolIcon {
                    visible: pause.isPaused
                    anchors.centerIn: parent
                    name: "play.fill"
                    color: Theme.phShellBright
                    size: 11
                }
                Row {
                    id: bars
                    visible: !pause.isPaused
                    spacing: 2.5
                    Repeater {
                        model: 2
                        Rectangle { width: 3; height: 11; radius: 1; color: Theme.phShellBright }
                    }
                }
            }
            Text {
                objectName: "pauseLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: pause.isPaused ? qsTr("Resume") : qsTr("Pause")
                font: Theme.app(13, Font.DemiBold)
                color: Theme.phShellBright
            }
        }
    }
}
