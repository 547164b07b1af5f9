import QtQuick
import Parleyhound.Design
import Parleyhound.Preview

// The call player and the call's outline in every state a recorded call's
// detail gives them: live over the fixture call (play, seek, skip back and
// speed act on the board's own state; no audio plays), still decoding, with
// no decodable audio, and a recording whose file will not open. The three
// lower players do nothing.
Rectangle {
    id: root

    readonly property CallPlayerBoardState player: board

    implicitWidth: 760
    implicitHeight: 720
    color: Theme.phShellDesk

    CallPlayerBoardState {
        id: board
    }

    // The states stand taller than the window: the lower ones scroll into view.
    Flickable {
        objectName: "boardScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: stack.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: stack
            x: 20
            y: 20
            width: root.width - 40
            spacing: 14

            Text {
                text: qsTr("Call detail — player and sections")
                font.family: Theme.display.family
                font.pixelSize: 20
                font.weight: Font.Medium
                color: Theme.phShellBright
            }
            PHCallPlayer {
                objectName: "livePlayer"
                width: parent.width
                peaks: board.peaks
                duration: board.duration
                position: board.position
                isPlaying: board.playing
                rate: board.rate
                markers: board.sections
                onToggle: board.toggle()
                onSeek: seconds => board.seek(seconds)
                onSkipBack: board.skipBack()
                onSpeed: board.cycleSpeed()
            }
            PHCallSections {
                objectName: "sectionOutline"
                width: parent.width
                backdrop: root.color
                sections: board.sections
                position: board.position
                onSeek: seconds => board.seek(seconds)
            }
            BoardCaption {
                text: qsTr("Waveform still decoding")
            }
            PHCallPlayer {
                objectName: "decodingPlayer"
                width: parent.width
                isDecoding: true
                duration: board.duration
            }
            BoardCaption {
                text: qsTr("No decodable audio")
            }
            PHCallPlayer {
                objectName: "silentPlayer"
                width: parent.width
            }
            BoardCaption {
                text: qsTr("Recording kept, file will not open")
            }
            ShellCard {
                objectName: "unopenedRecording"
                width: parent.width
                backdrop: root.color

                Row {
                    spacing: 10

                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "waveform.slash"
                        size: 13
                        color: Theme.phShellDim
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("This meeting kept a recording, but the file could not be opened.")
                        font: Theme.app(12)
                        color: Theme.phShellBody
                    }
                }
            }
        }
    }

    component BoardCaption: Text {
        font: Theme.app(11)
        color: Theme.phShellLabel
    }
}
