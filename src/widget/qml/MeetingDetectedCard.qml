import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.Widget

// The card of the widget's meeting-detected face: which platform holds the
// microphone, the meeting the backend predicted with its attendee count and
// organizer, and "Prepare & Join" or "Join Anyway". The host gives the values
// and takes the actions; both join buttons wait while a preparation runs.
Item {
    id: root

    // The detection (its meeting type is read) and the prediction, as
    // MeetingCardRules takes them.
    property var meetingState
    property var predictedMeeting
    property bool isPreparing: false

    signal prepareAndJoin
    signal joinAnyway
    signal close

    readonly property bool hasPrediction: predictedMeeting !== undefined && predictedMeeting !== null
    readonly property string attendeeText: MeetingCardRules.attendeeCountText(predictedMeeting)
    readonly property string organizerText: MeetingCardRules.organizerText(predictedMeeting)

    implicitWidth: 500
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        // Header: platform symbol, "Meeting Detected", close.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 12
            Layout.bottomMargin: 8

            RowLayout {
                spacing: 6
                SymbolIcon {
                    objectName: "platformSymbol"
                    name: MeetingCardRules.platformSymbol(root.meetingState)
                    size: 14
                    color: Theme.phAccent
                }
                Text {
                    text: "Meeting Detected"
                    font: Theme.app(13, Font.DemiBold)
                    color: Theme.phShellBright
                }
            }
            Item {
                Layout.fillWidth: true
            }
            PHPlainButton {
                objectName: "closeButton"
                accessibleName: qsTr("Close")
                focusRadius: 10
                implicitWidth: 20
                implicitHeight: 20
                onClicked: root.close()

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.fill
                }
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 10
                    color: Theme.phShellDim
                }
            }
        }

        // Details: title, attendees, organizer.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 6

            Text {
                objectName: "cardTitle"
                Layout.fillWidth: true
                text: MeetingCardRules.cardTitle(root.predictedMeeting, root.meetingState)
                font: Theme.app(14, Font.Medium)
                color: Theme.phShellBright
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            RowLayout {
                objectName: "attendeeLine"
                visible: root.attendeeText.length > 0
                spacing: 4
                SymbolIcon {
                    name: "person.2.fill"
                    size: 10
                    color: Theme.phShellDim
                }
                Text {
                    text: root.attendeeText
                    font: Theme.app(11)
                    color: Theme.phShellDim
                }
            }
            RowLayout {
                objectName: "organizerLine"
                Layout.fillWidth: true
                visible: root.hasPrediction && root.organizerText.length > 0
                spacing: 4
                SymbolIcon {
                    name: "person.circle.fill"
                    size: 10
                    color: Theme.phShellDim
                }
                Text {
                    Layout.fillWidth: true
                    text: root.organizerText
                    font: Theme.app(11)
                    color: Theme.phShellDim
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }

        // The two ways in, equally wide.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 12
            Layout.bottomMargin: 14
            spacing: 8

            PHPlainButton {
                objectName: "prepareAndJoinButton"
                accessibleName: "Prepare & Join"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: prepareLabel.implicitHeight + 16
                enabled: !root.isPreparing
                onClicked: root.prepareAndJoin()

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Theme.phAccent
                }
                Row {
                    id: prepareLabel
                    anchors.centerIn: parent
                    spacing: 4
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "sparkles"
                        size: 11
                        color: "white"
                    }
                    Text {
                        text: "Prepare & Join"
                        font: Theme.app(12, Font.DemiBold)
                        color: "white"
                    }
                }
            }
            PHPlainButton {
                objectName: "joinAnywayButton"
                accessibleName: "Join Anyway"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: joinLabel.implicitHeight + 16
                enabled: !root.isPreparing
                onClicked: root.joinAnyway()

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Theme.fill
                }
                Text {
                    id: joinLabel
                    anchors.centerIn: parent
                    text: "Join Anyway"
                    font: Theme.app(12, Font.Medium)
                    color: Theme.phShellBright
                }
            }
        }
    }
}
