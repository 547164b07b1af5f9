import QtQuick
import Parleyhound.Design

// The compact form while a recording runs: shield, level bars, the elapsed
// time (or "Waiting for the call") and the stop square on a glass tile; below
// the time, the speech model's download while it runs (or why it failed). A
// click anywhere but on the stop square expands the widget.
PHGlassContainer {
    id: tile

    property string elapsed
    property real level: 0
    property bool paused: false
    property bool awaitingSpeech: false
    // "Downloading the speech model — 37 %", or why the download failed.
    property string modelLine
    property bool modelFailed: false

    signal stop()
    signal tap()

    radius: 24

    Item {
        width: row.implicitWidth + 22
        height: row.implicitHeight + 12

        MouseArea {
            objectName: "tileArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.tap()
        }
        Row {
            id: row
            x: 11
            y: 6
            spacing: 9

            OrvoShield {
                objectName: "shield"
                anchors.verticalCenter: parent.verticalCenter
                size: 24
                status: tile.paused ? "paused" : tile.awaitingSpeech ? "armed" : "recording"
            }
            OrvoWaveform {
                anchors.verticalCenter: parent.verticalCenter
                level: tile.level
                maxHeight: 16
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    objectName: "elapsedText"
                    text: tile.awaitingSpeech ? qsTr("Waiting for the call") : tile.elapsed
                    font: tile.awaitingSpeech ? Theme.app(13) : Theme.appDigits(13)
                    color: tile.awaitingSpeech ? Theme.phShellMuted : Theme.phShellBright
                }
                Text {
                    objectName: "modelLine"
                    visible: tile.modelLine.length > 0
                    width: Math.min(implicitWidth, 260)
                    elide: Text.ElideRight
                    text: tile.modelLine
                    font: Theme.appDigits(10, Font.Medium)
                    color: tile.modelFailed ? Theme.phError : Theme.phShellMuted
                }
            }
            OrvoStopButton {
                objectName: "stopButton"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: tile.stop()
            }
        }
    }
}
