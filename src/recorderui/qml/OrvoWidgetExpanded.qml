import QtQuick
import Parleyhound.Design
import Parleyhound.RecorderUI

// The large recording card, 440 points wide: state and elapsed time with the
// level bars and the share of talk, the spotted signals, the newest four
// transcript lines gathering at the bottom, and the call kind, Pause and
// Stop. Rows keep their line's id: a new line slides in from below while the
// oldest shown one fades out, and the rows in between stay as they are.
// The signals and the transcript share a band of fixed height, so the card
// keeps its size and Pause and Stop stay where they are as lines and
// signals arrive; longer lines push the older ones up out of the band.
PHGlassContainer {
    id: card

    property string elapsed
    property real level: 0
    // The whole transcript (rows with "id", "speaker" and "text").
    property var lines: null
    property int youPct: 0
    property bool hasTalkSignal: false
    property bool micDead: false
    // Rows with "signalId", "kind" and "text".
    property var signalModel: null
    property bool paused: false
    property bool awaitingSpeech: false
    property bool isInternal: false
    property bool callKindUncertain: false
    // "Downloading the speech model — 37 %", or why the download failed
    // (with Retry): the transcript follows once the model is in place.
    property string modelLine
    property bool modelFailed: false

    readonly property string stateWord: paused ? qsTr("Paused")
                                        : awaitingSpeech ? qsTr("Waiting for the call") : qsTr("Recording")
    readonly property string shieldStatus: paused ? "paused" : awaitingSpeech ? "armed" : "recording"
    readonly property string secondLine: awaitingSpeech ? qsTr("Starts when someone speaks") : elapsed

    signal toggleCallKind()
    signal pause()
    signal stop()
    signal hide()
    signal retryModel()

    radius: 18

    OrvoTranscriptTail {
        id: recent
        source: card.lines
    }

    Column {
        width: 440

        // Header.
        Item {
            width: parent.width
            height: Math.max(shield.implicitHeight, heading.implicitHeight, talk.implicitHeight, hideButton.implicitHeight) + 26

            OrvoShield {
                id: shield
                objectName: "shield"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                size: 22
                status: card.shieldStatus
            }
            Column {
                id: heading
                anchors.left: shield.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    spacing: 6
                    Text {
                        objectName: "stateWord"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.stateWord
                        font: Theme.app(13, Font.DemiBold)
                        color: Theme.phShellBright
                    }
                    OrvoWaveform {
                        objectName: "waveform"
                        anchors.verticalCenter: parent.verticalCenter
                        level: card.level
                        maxHeight: 11
                    }
                }
                Text {
                    objectName: "secondLine"
                    text: card.secondLine
                    font: Theme.appDigits(11)
                    color: Theme.phShellMuted
                }
                Row {
                    visible: card.modelLine.length > 0
                    spacing: 8
                    Text {
                        objectName: "modelLine"
                        width: Math.min(implicitWidth, card.modelFailed ? 190 : 230)
                        elide: Text.ElideRight
                        text: card.modelLine
                        font: Theme.appDigits(11)
                        color: card.modelFailed ? Theme.phError : Theme.phShellMuted
                    }
                    PHPlainButton {
                        objectName: "modelRetry"
                        visible: card.modelFailed
                        implicitWidth: retryText.implicitWidth
                        implicitHeight: retryText.implicitHeight
                        accessibleName: qsTr("Retry")
                        onClicked: card.retryModel()
                        Text {
                            id: retryText
                            text: qsTr("Retry")
                            font: Theme.app(11, Font.DemiBold)
                            color: Theme.phAccent
                        }
                    }
                }
            }
            OrvoTalkRatio {
                id: talk
                objectName: "talkRatio"
                anchors.right: hideButton.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                youPct: card.youPct
                hasSignal: card.hasTalkSignal
                micDead: card.micDead
            }
            OrvoPressStyle {
                id: hideButton
                objectName: "hideButton"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: qsTr("Hide")
                onClicked: card.hide()

                Rectangle {
                    implicitWidth: hideRow.implicitWidth + 18
                    implicitHeight: hideRow.implicitHeight + 12
                    width: implicitWidth
                    height: implicitHeight
                    radius: height / 2
                    color: Theme.fill
                    Row {
                        id: hideRow
                        anchors.centerIn: parent
                        spacing: 5
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "eye.slash"
                            color: Theme.phShellMuted
                            size: 12
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Hide")
                            font: Theme.app(11, Font.DemiBold)
                            color: Theme.phShellMuted
                        }
                    }
                }
            }
        }

        FontMetrics {
            id: speakerMetrics
            font: Theme.tracked(Theme.app(10, Font.Bold), 0.6)
        }
        FontMetrics {
            id: lineMetrics
            font: Theme.app(14)
        }

        // Signals, only when there are some.
        Item {
            id: signalsArea
            objectName: "signalsArea"
            visible: signalsRow.count > 0
            width: parent.width
            height: visible ? signalsRow.implicitHeight + 10 : 0
            OrvoSignalsRow {
                id: signalsRow
                x: 16
                model: card.signalModel
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.phHair }

        // The transcript: lines gather at the bottom, older ones move up.
        Item {
            id: transcript
            objectName: "transcriptArea"
            width: parent.width
            // Room for four one-line rows, less what the signals take.
            readonly property real band: 4 * (Math.ceil(speakerMetrics.height) + 3 + Math.ceil(lineMetrics.height))
                                         + 3 * rows.spacing + 32
            height: band - signalsArea.height
            clip: true

            Text {
                id: placeholder
                objectName: "transcriptPlaceholder"
                visible: recent.count === 0
                x: 16
                width: parent.width - 32
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                text: qsTr("Listening… the transcript appears here as people speak.")
                font: Theme.app(13)
                color: Theme.phShellDim
                wrapMode: Text.Wrap
            }
            ListView {
                id: rows
                objectName: "transcriptRows"
                x: 16
                width: parent.width - 32
                height: contentHeight
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                interactive: false
                spacing: 14
                model: recent.rows

                delegate: Row {
                    id: row
                    required property string lineId
                    required property string speaker
                    required property string text
                    required property bool me
                    objectName: "line:" + lineId
                    width: rows.width
                    spacing: 10

                    Rectangle {
                        width: 2
                        height: lineColumn.implicitHeight
                        radius: 1
                        color: row.me ? Theme.phAccent : Theme.phShellDim
                    }
                    Column {
                        id: lineColumn
                        width: row.width - 12
                        spacing: 3
                        Text {
                            objectName: "speaker"
                            text: row.speaker.toUpperCase()
                            font: Theme.tracked(Theme.app(10, Font.Bold), 0.6)
                            color: row.me ? Theme.phAccent : Theme.phShellDim
                        }
                        Text {
                            objectName: "lineText"
                            width: parent.width
                            text: row.text
                            textFormat: Text.PlainText
                            font: Theme.app(14)
                            color: Theme.phShellBody
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                    }
                }

                add: Transition {
                    id: arrival
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
                    NumberAnimation { property: "y"; from: arrival.ViewTransition.destination.y + 10; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
                }
                remove: Transition {
                    NumberAnimation { property: "opacity"; to: 0; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
                }
                displaced: Transition {
                    NumberAnimation { property: "y"; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.phHair }

        // Controls.
        Item {
            width: parent.width
            height: Math.max(kindChip.implicitHeight, pauseButton.implicitHeight) + 24

            OrvoCallKindChip {
                id: kindChip
                objectName: "callKindChip"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                isInternal: card.isInternal
                uncertain: card.callKindUncertain
                onClicked: card.toggleCallKind()
            }
            OrvoPauseButton {
                id: pauseButton
                objectName: "pauseButton"
                anchors.right: stopButton.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                isPaused: card.paused
                onClicked: card.pause()
            }
            OrvoStopButton {
                id: stopButton
                objectName: "stopButton"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                labeled: true
                onClicked: card.stop()
            }
        }
    }
}
