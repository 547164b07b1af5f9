import QtQuick
import QtQuick.Controls
import Parleyhound.Accounts
import Parleyhound.Design

// The accounts tab: one row per company met in recorded meetings with what is
// still open, and the detail of the clicked account (or of the most recent
// one) beside the list. The list column keeps between 280 and 380 points.
Rectangle {
    id: root

    // The screen's state, for tests and the preview board.
    readonly property AccountsViewState viewState: accountsState

    objectName: "accountsView"
    color: Theme.phShellContent

    AccountsViewState {
        id: accountsState
    }

    SplitView {
        anchors.fill: parent
        orientation: Qt.Horizontal

        handle: Rectangle {
            implicitWidth: 1
            color: Theme.phHair
        }

        Rectangle {
            objectName: "accountsListColumn"
            SplitView.minimumWidth: 280
            SplitView.preferredWidth: 320
            SplitView.maximumWidth: 380
            color: Theme.phShellSide

            ShellScreenHeader {
                id: header
                x: 20
                y: 20
                width: parent.width - 40
                title: qsTr("Accounts")
                subtitle: qsTr("Who owes what, and everything you have said to them.")
            }

            ListView {
                id: list
                objectName: "accountsList"
                visible: !accountsState.isEmpty
                anchors.top: header.bottom
                anchors.topMargin: 12
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                leftMargin: 12
                rightMargin: 12
                bottomMargin: 16
                clip: true
                model: accountsState.accounts
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }
                delegate: AccountRow {
                    id: row
                    width: ListView.view.width - 24
                    onClicked: accountsState.select(row.accountKey)
                }
            }

            Column {
                objectName: "accountsEmptyNote"
                visible: accountsState.isEmpty
                anchors.top: header.bottom
                anchors.topMargin: 20
                x: 20
                width: parent.width - 40
                spacing: 6

                Text {
                    width: parent.width
                    text: qsTr("No accounts yet")
                    font: Theme.app(14, Font.DemiBold)
                    color: Theme.phShellBright
                }
                Text {
                    width: parent.width
                    text: qsTr("An account appears once a meeting is attributed to a company. Calls with a person, and calls with no calendar match, stay in Calls.")
                    font: Theme.app(12)
                    color: Theme.phShellDim
                    wrapMode: Text.Wrap
                }
                // Accounts are rolled up from this computer's recordings
                // alone: the team's backend calls never make one, however
                // many companies they name.
                Text {
                    objectName: "accountsLocalOnly"
                    width: parent.width
                    text: qsTr("Only meetings recorded on this computer make accounts; your team's calls are listed in Calls.")
                    font: Theme.app(12)
                    color: Theme.phShellDim
                    wrapMode: Text.Wrap
                }
            }
        }

        Item {
            SplitView.fillWidth: true

            AccountDetailView {
                anchors.fill: parent
                visible: !accountsState.isEmpty
                detail: accountsState.detail
            }
            Rectangle {
                objectName: "accountsBlankDetail"
                anchors.fill: parent
                visible: accountsState.isEmpty
                color: Theme.phShellContent
            }
        }
    }
}
