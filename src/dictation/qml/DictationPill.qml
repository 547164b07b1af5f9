import QtQuick
import Parleyhound.Design

// The dictation's heads-up pill: the live microphone with the mode's name and
// a level meter, the transcription under way (or what it waits for), or a
// short error line. Drawn centred in its 260 × 52 window. While it takes
// input, the wheel over it turns in lines (positive: away from the user) and
// a middle click asks for the default mode; `pointerOver` tells whether the
// pointer rests on the pill (its window then holds the Left and Right keys).
Item {
    id: root

    // "recording", "transcribing" or "error"
    property string kind: "transcribing"
    property string mode: ""
    property string message: ""
    property real peak: 0
    readonly property bool pointerOver: hover.hovered

    signal wheelTurned(real lines, bool continuous)
    signal middleClicked()

    implicitWidth: 260
    implicitHeight: 52

    Rectangle {
        id: pill
        objectName: "dictationPill"
        anchors.centerIn: parent
        width: 236
        height: 36
        radius: 12
        color: Theme.card
        border.width: 1
        border.color: Theme.phHair

        HoverHandler {
            id: hover
        }
        MouseArea {
            objectName: "modeWheel"
            anchors.fill: parent
            acceptedButtons: Qt.MiddleButton
            onClicked: root.middleClicked()
            onWheel: wheel => {
                // A notch is 120; a trackpad or a smooth wheel gives less.
                const delta = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.pixelDelta.y;
                const continuous = wheel.pixelDelta.y !== 0 || delta % 120 !== 0;
                root.wheelTurned(delta / 120, continuous);
            }
        }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10

            // Recording
            Rectangle {
                visible: root.kind === "recording"
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: Theme.phAccent
            }
            Text {
                objectName: "modeText"
                visible: root.kind === "recording"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 8 - 54 - 2 * parent.spacing
                text: root.mode.length > 0 ? root.mode : qsTr("Dictating")
                font: Theme.app(12, Font.DemiBold)
                color: Theme.phShellBright
                elide: Text.ElideRight
            }
            PHAudioLevelMeter {
                objectName: "levelMeter"
                visible: root.kind === "recording"
                anchors.verticalCenter: parent.verticalCenter
                width: 54
                height: 12
                level: Math.max(0, Math.min(1, root.peak))
                barCount: 3
                barWidth: 3
                barSpacing: 2
                maxHeight: 20
                color: Theme.phAccent
            }

            // Transcribing
            // A small indeterminate progress ring; it turns as the other
            // waits do (WaitMotion): while it is seen, for the first seconds.
            Item {
                objectName: "waitRing"
                visible: root.kind === "transcribing"
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14

                WaitMotion {
                    id: ringMotion
                    objectName: "ringMotion"
                    active: root.kind === "transcribing"
                }

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.alpha(Theme.phAccent, 0.25)
                }
                Item {
                    id: ringDot
                    anchors.fill: parent
                    // Twelve steps a turn (0.9 s) on a timer, as the design
                    // system's spinner turns: an animator stopped while its
                    // window is hidden goes on ticking under the software
                    // renderer until the window draws again.
                    Timer {
                        interval: 75
                        repeat: true
                        running: ringMotion.running
                        onTriggered: ringDot.rotation = (ringDot.rotation + 30) % 360
                    }
                    Rectangle {
                        x: parent.width / 2 - 2
                        y: 0
                        width: 4
                        height: 4
                        radius: 2
                        color: Theme.phAccent
                    }
                }
            }
            Text {
                objectName: "transcribingText"
                visible: root.kind === "transcribing"
                anchors.verticalCenter: parent.verticalCenter
                text: root.message.length > 0 ? root.message : qsTr("Transcribing…")
                font: Theme.app(12)
                color: Theme.phShellBright
            }

            // Error
            SymbolIcon {
                visible: root.kind === "error"
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.triangle.fill"
                size: 11
                color: Theme.phAccent
            }
            Text {
                objectName: "errorText"
                visible: root.kind === "error"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 11 - parent.spacing
                text: root.message
                font: Theme.app(12)
                color: Theme.phShellBright
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
