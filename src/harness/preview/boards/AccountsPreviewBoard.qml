import QtQuick
import Parleyhound.Accounts
import Parleyhound.Design
import Parleyhound.Preview

// The accounts review board (developer builds, "--preview accounts"): two
// sample accounts' details beside the real accounts screen.
Rectangle {
    id: root

    objectName: "accountsPreviewBoard"
    implicitWidth: 1180
    implicitHeight: 820
    color: Theme.phShellDesk

    AccountsPreviewBoardModel {
        id: board
    }

    component Caption: Text {
        font: Theme.app(11, Font.DemiBold)
        color: Theme.phShellDim
    }

    // A panel: its content clipped to a 16-pt rounded outline.
    component Panel: Item {
        default property alias content: inner.data

        Item {
            id: inner
            anchors.fill: parent
            clip: true
        }
        CornerMask {
            anchors.fill: parent
            radius: 16
            backdrop: Theme.phShellDesk
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: "transparent"
            border.width: 1
            border.color: Theme.phHair
        }
    }

    Row {
        x: 28
        y: 28
        spacing: 24

        Column {
            spacing: 10

            Caption {
                text: "An account with all three owner groups, including UNASSIGNED"
            }
            Panel {
                objectName: "previewBusy"
                width: 560
                height: 700

                Loader {
                    anchors.fill: parent
                    active: board.busyAccount !== null
                    sourceComponent: Component {
                        AccountDetailView {
                            detail: board.busyAccount
                        }
                    }
                }
            }
        }

        Column {
            spacing: 10

            Caption {
                text: "Nothing outstanding, and a single conversation"
            }
            Panel {
                objectName: "previewQuiet"
                width: 500
                height: 330

                Loader {
                    anchors.fill: parent
                    active: board.quietAccount !== null
                    sourceComponent: Component {
                        AccountDetailView {
                            detail: board.quietAccount
                        }
                    }
                }
            }
            Caption {
                text: "The empty list — honest about WHY, not just that it is empty"
            }
            Panel {
                objectName: "previewScreen"
                width: 500
                height: 300

                AccountsRootView {
                    anchors.fill: parent
                }
            }
        }
    }
}
