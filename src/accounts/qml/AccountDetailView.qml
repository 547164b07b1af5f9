import QtQuick
import QtQuick.Controls
import Parleyhound.Accounts
import Parleyhound.Design

// One account: its name and how long the user has talked to it, the open
// commitments by who owes them, the people met and every conversation,
// newest first. Only the commitments' circles act.
Rectangle {
    id: root

    required property AccountDetail detail

    objectName: "accountDetail"
    color: Theme.phShellContent

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        Column {
            id: content
            x: 24
            y: 24
            width: flick.width - 48
            spacing: 16

            Column {
                width: parent.width
                spacing: 4

                Text {
                    objectName: "accountDetailName"
                    width: parent.width
                    text: root.detail.name
                    textFormat: Text.PlainText
                    font: Theme.display
                    color: Theme.phShellBright
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "accountDetailSubtitle"
                    width: parent.width
                    text: root.detail.subtitle
                    font: Theme.app(12)
                    color: Theme.phShellDim
                }
            }

            Text {
                objectName: "accountDetailError"
                visible: root.detail.errorText !== ""
                width: parent.width
                text: root.detail.errorText
                font: Theme.app(12)
                color: Theme.phError
                wrapMode: Text.Wrap
            }

            Column {
                width: parent.width
                spacing: 10

                ShellCard {
                    objectName: "accountNothingOutstanding"
                    visible: !root.detail.hasOpen
                    width: parent.width
                    topPadding: 14
                    bottomPadding: 14
                    leadingPadding: 14
                    trailingPadding: 14
                    backdrop: Theme.phShellContent

                    Text {
                        text: qsTr("Nothing outstanding.")
                        font: Theme.app(13)
                        color: Theme.phShellBody
                    }
                }
                AccountThreadSection {
                    objectName: "accountMine"
                    width: parent.width
                    title: qsTr("MY COMMITMENTS")
                    threads: root.detail.owedByYou
                    detail: root.detail
                }
                AccountThreadSection {
                    objectName: "accountTheirs"
                    width: parent.width
                    title: qsTr("OTHER PEOPLE’S COMMITMENTS")
                    threads: root.detail.owedByThem
                    detail: root.detail
                }
                AccountThreadSection {
                    objectName: "accountUnassigned"
                    width: parent.width
                    title: qsTr("UNASSIGNED")
                    threads: root.detail.unassigned
                    detail: root.detail
                }
            }

            Column {
                objectName: "accountPeople"
                visible: peopleRows.count > 0
                width: parent.width
                spacing: 6

                AccountSectionTitle {
                    text: qsTr("PEOPLE")
                }
                ShellCard {
                    width: parent.width
                    topPadding: 14
                    bottomPadding: 14
                    leadingPadding: 14
                    trailingPadding: 14
                    backdrop: Theme.phShellContent

                    Column {
                        width: parent.width
                        spacing: 6

                        Repeater {
                            id: peopleRows
                            model: root.detail.people
                            delegate: Item {
                                id: personRow

                                required property string name
                                required property string personRole
                                required property string calls

                                width: parent.width
                                height: Math.max(personName.implicitHeight, callsText.implicitHeight)

                                Row {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - callsText.width - 8
                                    spacing: 8

                                    Text {
                                        id: personName
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: personRow.name
                                        textFormat: Text.PlainText
                                        font: Theme.app(13)
                                        color: Theme.phShellBody
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: personRow.personRole !== ""
                                        text: personRow.personRole
                                        textFormat: Text.PlainText
                                        font: Theme.app(11)
                                        color: Theme.phShellDim
                                    }
                                }
                                Text {
                                    id: callsText
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: personRow.calls
                                    font: Theme.app(11)
                                    color: Theme.phShellDim
                                }
                            }
                        }
                    }
                }
            }

            Column {
                objectName: "accountConversations"
                width: parent.width
                spacing: 6

                AccountSectionTitle {
                    text: qsTr("CONVERSATIONS")
                }
                ShellCard {
                    width: parent.width
                    topPadding: 14
                    bottomPadding: 14
                    leadingPadding: 14
                    trailingPadding: 14
                    backdrop: Theme.phShellContent

                    Column {
                        width: parent.width
                        spacing: 8

                        Repeater {
                            model: root.detail.meetings
                            delegate: Row {
                                id: meetingRow

                                required property string date
                                required property string title

                                width: parent.width
                                spacing: 8

                                Text {
                                    width: 62
                                    text: meetingRow.date
                                    font: Theme.appDigits(11)
                                    color: Theme.phShellDim
                                }
                                Text {
                                    width: parent.width - 70
                                    text: meetingRow.title
                                    textFormat: Text.PlainText
                                    font: Theme.app(13)
                                    color: Theme.phShellBody
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
