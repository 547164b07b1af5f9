import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The voice enrolment step: lines with the names that matter, read aloud
// while the calibration recorder listens, then which names were heard and
// the words that can be taught.
OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow
    readonly property OnboardingEnrollmentModel model: enrollment

    objectName: "onboardingEnrollmentView"
    step: onboarding ? onboarding.step : -1
    askWeight: 0.52
    collapseWidth: 900

    OnboardingEnrollmentModel {
        id: enrollment
        onboarding: root.onboarding
        firstName: root.flow ? root.flow.firstName : ""
    }

    Component.onCompleted: enrollment.begin()
    Component.onDestruction: enrollment.leave()

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 1064)
        spacing: 0

        Item { width: 1; height: 60 }

        Column {
            width: parent.width
            spacing: 11

            OnboardingTitle {
                text: qsTr("Teach it your world")
            }
            Text {
                objectName: "enrollmentSubtitle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 560)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: enrollment.subtitle
                font: Theme.app(16)
                color: Theme.phShellDim
            }
        }

        Item { width: 1; height: 28 }

        Column {
            id: body
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 640)
            spacing: 18

            Rectangle {
                objectName: "linesCard"
                width: parent.width
                height: lines.implicitHeight + 48
                radius: 16
                color: Theme.phShellCard
                border.color: Theme.phHair
                border.width: 1

                Column {
                    id: lines
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 16

                    Repeater {
                        model: enrollment.lines

                        Item {
                            required property int number
                            required property var runs

                            width: lines.width
                            implicitHeight: lineText.implicitHeight

                            Text {
                                width: 22
                                y: 3
                                text: parent.number
                                font: Theme.appDigits(14, Font.DemiBold)
                                color: Theme.phShellBright
                            }
                            Text {
                                id: lineText
                                objectName: "line" + parent.number
                                x: 22 + 14
                                width: parent.width - x
                                textFormat: Text.StyledText
                                wrapMode: Text.WordWrap
                                lineHeight: 1.15
                                font: Theme.app(19)
                                color: Theme.phShellBright
                                text: parent.runs.map(run => run.name
                                    ? "<font color=\"" + Theme.phAccent + "\"><b>" + root.escaped(run.text) + "</b></font>"
                                    : root.escaped(run.text)).join("")
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "listeningCard"
                visible: enrollment.showListening
                width: parent.width
                height: listening.implicitHeight + 32
                radius: 16
                color: Theme.alpha(Theme.phShellContent, 0.55)
                border.color: Theme.phHair
                border.width: 1

                SymbolIcon {
                    property real pulse

                    x: 20
                    y: 17
                    name: enrollment.recording ? "waveform" : "quote.opening"
                    color: enrollment.recording ? Theme.phAccent : Theme.phShellMuted
                    size: 17
                    opacity: enrollment.recording ? pulse : 1

                    SequentialAnimation on pulse {
                        running: pulseMotion.running
                        loops: Animation.Infinite
                        NumberAnimation { from: 1; to: 0.35; duration: 600 }
                        NumberAnimation { from: 0.35; to: 1; duration: 600 }
                    }
                    // It pulses for as long as the sample records.
                    WaitMotion {
                        id: pulseMotion
                        active: enrollment.recording
                        limit: 0
                    }
                }
                Column {
                    id: listening
                    x: 20 + 22 + 12
                    y: 16
                    width: parent.width - x - 20
                    spacing: 4

                    Text {
                        text: enrollment.listeningLabel
                        font: Theme.app(12, Font.DemiBold)
                        color: Theme.phShellDim
                    }
                    Text {
                        objectName: "heardText"
                        width: parent.width
                        text: enrollment.listeningText
                        font: Theme.app(16)
                        color: enrollment.listeningEmpty ? Theme.phShellDim : Theme.phShellBright
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Column {
                objectName: "reviewBlock"
                visible: enrollment.phase === "review"
                width: parent.width
                spacing: 10

                Repeater {
                    model: enrollment.review

                    EnrollmentReviewRow {
                        width: body.width
                        onTeach: row => enrollment.teach(row)
                    }
                }
            }
        }

        Text {
            objectName: "startError"
            visible: enrollment.startError.length > 0
            width: parent.width
            topPadding: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: enrollment.startError
            font: Theme.app(13)
            color: Theme.phError
        }

        // Without a speech model: its download's share, then why it failed
        // with Retry. The reading starts by itself once the model is in place.
        Row {
            id: modelNoteRow
            objectName: "modelNoteRow"
            visible: enrollment.modelNote.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 14
            spacing: 10

            TextMetrics {
                id: noteMetrics
                font: Theme.app(13)
                text: enrollment.modelNote
            }
            Text {
                objectName: "modelNote"
                // Wrapped within the column, beside Retry: a failure's
                // sentence is longer than a line. Its one-line width comes
                // from the metrics, not from the text being wrapped.
                width: Math.min(Math.ceil(noteMetrics.advanceWidth), 560, modelNoteRow.parent.width
                                - (modelRetry.visible ? modelRetry.width + modelNoteRow.spacing : 0))
                wrapMode: Text.WordWrap
                text: enrollment.modelNote
                font: Theme.app(13)
                color: enrollment.modelFailed ? Theme.phError : Theme.phShellDim
            }
            PHPlainButton {
                id: modelRetry
                objectName: "modelRetryButton"
                visible: enrollment.modelFailed
                implicitWidth: retryLabel.implicitWidth
                implicitHeight: retryLabel.implicitHeight
                accessibleName: qsTr("Retry")
                onClicked: enrollment.retryModel()

                Text {
                    id: retryLabel
                    text: qsTr("Retry")
                    font: Theme.app(13, Font.Medium)
                    color: Theme.phAccent
                }
            }
        }
        PHDetailsLink {
            objectName: "modelDetails"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 560)
            topPadding: 6
            details: enrollment.modelDetails
            fontSize: 12
            textColor: Theme.phShellDim
        }

        Item { width: 1; height: 28 }

        PHPlainButton {
            objectName: "enrollmentPrimaryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 592)
            height: 48
            focusRadius: 12
            accessibleName: enrollment.primaryLabel
            onClicked: enrollment.primaryAction()

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Theme.phAccent
            }
            Row {
                anchors.centerIn: parent
                spacing: 10
                layoutDirection: enrollment.phase === "review" ? Qt.RightToLeft : Qt.LeftToRight

                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: enrollment.primaryIcon
                    size: enrollment.phase === "review" ? 20 : 16
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: enrollment.primaryLabel
                    font: Theme.app(16, Font.Medium)
                    color: "white"
                }
            }
        }

        Item { width: 1; height: 14 }

        PHPlainButton {
            objectName: "enrollmentSecondaryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: secondaryText.implicitWidth
            height: secondaryText.implicitHeight
            accessibleName: secondaryText.text
            onClicked: enrollment.secondaryAction()

            Text {
                id: secondaryText
                text: enrollment.secondaryLabel
                font: Theme.app(14, Font.Medium)
                color: Theme.phShellMuted
            }
        }

        Item { width: 1; height: 18 }
    }
}
