import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// A recording's player card: the waveform strip (press or drag to seek) with
// its markers and playhead, over the transport row. The host owns playback:
// it answers toggle(), seek(), skipBack() and speed() and sets the inputs.
Rectangle {
    id: root

    // One value per waveform bar, a fraction of the strip height.
    property var peaks: []
    property bool isDecoding: false
    property real duration: 0
    property real position: 0
    property bool isPlaying: false
    property real rate: 1
    // A list model with the roles at (seconds) and label, one row per marker.
    property var markers: null
    readonly property real progress: Kit.playbackProgress(position, duration)

    signal toggle
    signal seek(real seconds)
    signal skipBack
    signal speed

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: Theme.phShellCard
    border.width: 1
    border.color: Theme.phHair

    Column {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 10

        Item {
            id: strip
            objectName: "waveform"
            width: parent.width
            height: 48

            Row {
                visible: root.peaks.length > 0
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1

                Repeater {
                    model: root.peaks.length

                    Rectangle {
                        required property int index

                        anchors.verticalCenter: parent.verticalCenter
                        width: (strip.width - (root.peaks.length - 1)) / root.peaks.length
                        height: Kit.waveformBarHeight(root.peaks[index], strip.height)
                        radius: 1
                        color: Kit.isBarPlayed(index, root.peaks.length, root.progress) ? Theme.ink : Theme.fill
                    }
                }
            }

            Rectangle {
                visible: root.peaks.length === 0
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 4
                radius: 2
                color: Theme.fill
            }
            Text {
                visible: root.peaks.length === 0
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: 12
                text: root.isDecoding ? qsTr("Reading the waveform") : qsTr("No waveform for this recording")
                font: Theme.app(10)
                color: Theme.phShellDim
            }

            Repeater {
                model: root.duration > 0 ? root.markers : null

                Rectangle {
                    required property real at
                    required property string label

                    x: strip.width * at / root.duration
                    width: 1
                    height: strip.height
                    color: Theme.inkTertiary
                    Accessible.role: Accessible.Indicator
                    Accessible.name: label
                }
            }

            Rectangle {
                objectName: "playhead"
                x: strip.width * root.progress
                width: 1.5
                height: strip.height
                color: Theme.ink
            }

            MouseArea {
                anchors.fill: parent
                preventStealing: true
                function seekAt(x: real) {
                    const t = Kit.seekTime(x, strip.width, root.duration);
                    if (t !== undefined)
                        root.seek(t);
                }
                onPressed: mouse => seekAt(mouse.x)
                onPositionChanged: mouse => seekAt(mouse.x)
            }
        }

        RowLayout {
            width: parent.width
            spacing: 10

            TabularText {
                text: Kit.formatCallTime(root.position)
                font: Theme.appDigits(11)
                color: Theme.phShellDim
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            PHPlainButton {
                objectName: "skipBack"
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                accessibleName: qsTr("Back 15 seconds")
                onClicked: root.skipBack()

                SymbolIcon {
                    anchors.centerIn: parent
                    name: "gobackward.15"
                    size: 20
                    color: Theme.phShellBody
                }
                Text {
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: 0.5
                    text: "15"
                    font: Theme.app(7, Font.Bold)
                    color: Theme.phShellBody
                }
            }
            PHPlainButton {
                objectName: "playPause"
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                accessibleName: root.isPlaying ? qsTr("Pause") : qsTr("Play")
                onClicked: root.toggle()

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.ink
                }
                SymbolIcon {
                    anchors.centerIn: parent
                    // The play triangle's weight sits left of its box.
                    anchors.horizontalCenterOffset: root.isPlaying ? 0 : 1
                    name: root.isPlaying ? "pause.fill" : "play.fill"
                    size: 14
                    color: Theme.inkInverse
                }
            }
            PHPlainButton {
                objectName: "speed"
                Layout.preferredWidth: 34
                Layout.preferredHeight: 26
                accessibleName: qsTr("Playback speed, ") + Kit.rateText(root.rate)
                onClicked: root.speed()

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Theme.fill
                }
                TabularText {
                    anchors.centerIn: parent
                    text: Kit.rateText(root.rate)
                    font: Theme.appDigits(11)
                    color: Theme.phShellBody
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            TabularText {
                text: Kit.formatCallTime(root.duration)
                font: Theme.appDigits(11)
                color: Theme.phShellDim
            }
        }
    }
}
