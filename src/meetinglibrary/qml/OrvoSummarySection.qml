import QtQuick
import Parleyhound.Design
import Parleyhound.MeetingLibrary

// The on-device summary of a stored meeting: the headline, the key points,
// the next steps with the commitments to triage, the open questions and the
// people named. A summary without key points or action items says so and
// shows nothing else.
Column {
    id: root

    required property OrvoMeetingDetail detail

    spacing: 4

    // Nothing worth quoting.
    CallDetailSectionLabel {
        visible: root.detail.summaryIsEmpty
        text: qsTr("What mattered")
    }
    Text {
        objectName: "nothingQuotable"
        visible: root.detail.summaryIsEmpty
        width: root.width
        wrapMode: Text.Wrap
        lineHeight: 1.45
        text: qsTr("Nothing quotable was captured on this call.")
        font: Theme.app(14)
        color: Theme.phShellBody
    }

    Text {
        objectName: "summaryHeadline"
        visible: !root.detail.summaryIsEmpty && root.detail.headline.length > 0
        width: root.width
        bottomPadding: 2
        wrapMode: Text.Wrap
        text: root.detail.headline
        font: Theme.app(14, Font.DemiBold)
        color: Theme.phShellBright
    }

    CallDetailSectionLabel {
        visible: !root.detail.summaryIsEmpty && bulletList.count > 0
        text: qsTr("What mattered")
    }
    Column {
        visible: !root.detail.summaryIsEmpty
        width: root.width
        spacing: 8
        Repeater {
            id: bulletList
            model: root.detail.bullets
            Item {
                id: line
                required property string text
                width: line.parent ? line.parent.width : 0
                height: bullet.implicitHeight
                CallDetailBullet {
                    id: bullet
                    width: parent.width
                    text: line.text
                }
            }
        }
    }

    Item {
        visible: root.detail.hasActionItems
        width: 1
        height: 12
    }
    CallDetailCard {
        objectName: "nextSteps"
        visible: root.detail.hasActionItems
        width: root.width
        title: qsTr("Next steps")
        icon: "arrow.turn.down.right"

        Column {
            width: parent.width
            spacing: 10

            Repeater {
                model: root.detail.commitments

                Column {
                    id: entry

                    required property int index
                    required property string displayText
                    required property string groupTitle
                    required property bool firstInGroup
                    required property string commitmentState
                    required property var buttons
                    required property bool triageable

                    width: entry.parent ? entry.parent.width : 0
                    spacing: 8

                    Text {
                        visible: entry.firstInGroup && entry.groupTitle.length > 0
                        topPadding: entry.index > 0 ? 6 : 0
                        text: entry.groupTitle
                        font: Theme.tracked(Theme.app(10, Font.Medium), 1)
                        color: Theme.phShellLabel
                    }
                    CommitmentRow {
                        visible: entry.triageable
                        objectName: "commitment-" + entry.index
                        width: parent.width
                        displayText: entry.displayText
                        commitmentState: entry.commitmentState
                        buttons: entry.buttons
                        onVerdict: verdict => root.detail.decide(entry.index, verdict)
                    }
                    CallDetailStep {
                        visible: !entry.triageable
                        width: parent.width
                        text: entry.displayText
                    }
                }
            }
        }
    }

    CallDetailSectionLabel {
        visible: !root.detail.summaryIsEmpty && questionList.count > 0
        text: qsTr("Open questions")
    }
    Column {
        visible: !root.detail.summaryIsEmpty
        width: root.width
        spacing: 8
        Repeater {
            id: questionList
            model: root.detail.openQuestions
            Item {
                id: question
                required property string text
                width: question.parent ? question.parent.width : 0
                height: questionBullet.implicitHeight
                CallDetailBullet {
                    id: questionBullet
                    width: parent.width
                    text: question.text
                }
            }
        }
    }

    CallDetailSectionLabel {
        visible: !root.detail.summaryIsEmpty && peopleList.count > 0
        text: qsTr("People named")
    }
    Column {
        visible: !root.detail.summaryIsEmpty
        width: root.width
        spacing: 6
        Repeater {
            id: peopleList
            model: root.detail.people

            Column {
                id: person

                required property string name
                required property string roleText
                required property string side
                required property string context

                width: person.parent ? person.parent.width : 0
                spacing: 2

                Item {
                    width: parent.width
                    height: nameRow.implicitHeight
                    Row {
                        id: nameRow
                        spacing: 6
                        Text {
                            id: personName
                            text: person.name
                            font: Theme.app(12, Font.Medium)
                            color: Theme.phShellBright
                        }
                        Text {
                            visible: person.roleText.length > 0
                            anchors.baseline: personName.baseline
                            text: person.roleText
                            font: Theme.app(11)
                            color: Theme.phShellDim
                        }
                    }
                    Text {
                        anchors.right: parent.right
                        y: personName.baselineOffset - baselineOffset
                        visible: person.side.length > 0
                        text: person.side
                        font: Theme.app(10, Font.Medium)
                        color: Theme.phShellDim
                    }
                }
                Text {
                    visible: person.context.length > 0
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: person.context
                    font: Theme.app(11)
                    color: Theme.phShellDim
                }
            }
        }
    }
}
