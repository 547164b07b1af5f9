import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.Widget

// The card under the widget's bar for a predicted meeting: its title, who
// attends, and the one next step the matched calendar event's preparation
// allows; the loader while the meeting is being prepared. The host gives the
// values and takes the actions; "Reconnect" asks for the widget settings.
Item {
    id: root

    // The prediction, the platform and the matched calendar event (none
    // when null), as MeetingCardRules takes them.
    property var meeting
    property var meetingType
    property var matchedEvent
    property bool isPreparingOptimistically: false
    // The matched event's preparation has not moved for long: it is told,
    // with its retry, in place of the loader.
    property bool isStalled: false

    signal prepare
    signal retry
    signal startCall
    signal startCallNoPrep
    signal close

    readonly property bool preparing: MeetingCardRules.isPreparing(matchedEvent, isPreparingOptimistically, isStalled)
    readonly property string action: MeetingCardRules.action(matchedEvent, isPreparingOptimistically, isStalled)

    function runAction() {
        switch (action) {
        case "prepare":
            root.prepare();
            break;
        case "startCall":
            root.startCall();
            break;
        case "startCallNoPrep":
            root.startCallNoPrep();
            break;
        case "retry":
        case "retryStalled":
            root.retry();
            break;
        case "reconnect":
            MeetingCardRules.openWidgetSettings();
            break;
        }
    }

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 24 + (preparing ? 24 : 14)

    AttendeeRowModel {
        id: attendees
        meeting: root.meeting
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16

        // Header bar: logo and "Meeting Detected".
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 36
            radius: 8
            color: Theme.fill

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 8

                MeetingLogo {
                    objectName: "meetingLogo"
                    meetingType: root.meetingType
                }
                Text {
                    text: "Meeting Detected"
                    font: Theme.app(13, Font.DemiBold)
                    color: Theme.phShellBright
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }

        // Preparing: the loader and what it is doing.
        PreparingLoader {
            objectName: "preparingLoader"
            Layout.fillWidth: true
            visible: root.preparing
            steps: MeetingCardRules.standardSteps()
        }
        Text {
            objectName: "preparingCaption"
            Layout.fillWidth: true
            visible: root.preparing
            horizontalAlignment: Text.AlignHCenter
            text: MeetingCardRules.preparingCaption(root.matchedEvent)
            font: Theme.app(11, Font.Medium)
            color: Theme.phShellDim
        }

        // Otherwise: the title, the attendees and the action.
        Text {
            objectName: "meetingTitle"
            Layout.fillWidth: true
            visible: !root.preparing
            text: MeetingCardRules.meetingTitle(root.meeting)
            font: Theme.app(15, Font.Medium)
            color: Theme.phShellBright
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        RowLayout {
            Layout.fillWidth: true
            visible: !root.preparing

            ColumnLayout {
                objectName: "attendeeSection"
                Layout.alignment: Qt.AlignBottom
                visible: attendees.count > 0
                spacing: 6

                Text {
                    text: "Attendees"
                    font: Theme.app(11)
                    color: Theme.phShellLabel
                }
                Row {
                    spacing: 10
                    z: 1

                    Repeater {
                        model: attendees
                        delegate: AttendeeAvatarView {
                            required property var model
                            attendee: model.attendee
                            isOrganizer: model.isOrganizer
                            position: model.position
                            totalCount: attendees.count
                        }
                    }
                    Text {
                        objectName: "attendeeOverflow"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: attendees.overflow > 0
                        text: "+" + attendees.overflow
                        font: Theme.app(11, Font.Medium)
                        color: Theme.phShellDim
                    }
                }
            }
            Item {
                Layout.fillWidth: true
            }
            RowLayout {
                objectName: "actionArea"
                Layout.alignment: Qt.AlignBottom
                spacing: 6

                Text {
                    objectName: "actionNote"
                    visible: text.length > 0
                    text: MeetingCardRules.actionNote(root.action)
                    font: Theme.app(11, Font.Medium)
                    color: Theme.phError
                }
                PHPlainButton {
                    objectName: "actionButton"
                    visible: root.action.length > 0
                    accessibleName: actionLabel.text
                    implicitWidth: actionLabel.implicitWidth + 32
                    implicitHeight: actionLabel.implicitHeight + 14
                    onClicked: root.runAction()

                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: Theme.phAccent
                    }
                    Text {
                        id: actionLabel
                        anchors.centerIn: parent
                        text: MeetingCardRules.actionTitle(root.action)
                        font: Theme.app(12, Font.DemiBold)
                        color: "white"
                    }
                }
            }
        }
    }

    // The close button, except while preparing.
    PHPlainButton {
        objectName: "closeButton"
        visible: !root.preparing
        accessibleName: qsTr("Close")
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 2
        anchors.rightMargin: 4
        width: 22
        height: 22
        focusRadius: 11
        onClicked: root.close()

        SymbolIcon {
            anchors.centerIn: parent
            name: "xmark"
            size: 11
            color: Theme.phShellDim
        }
    }
}
