import QtQuick
import Parleyhound.Design

// The header of the signed-out frame: the wordmark centred in an 80-pt bar,
// "Back" at the left when the frame has somewhere to go back to, and a
// hairline under it.
Column {
    id: root

    property real safeTop: 0
    property bool showBackButton: false
    // Called by "Back"; without it no back button is drawn.
    property var backAction: null

    spacing: 0

    Item {
        width: root.width
        height: root.safeTop
    }

    Item {
        width: root.width
        height: 80

        PHWordmark {
            anchors.centerIn: parent
            wordmarkHeight: 26
        }

        PHPlainButton {
            objectName: "backButton"
            visible: root.showBackButton && typeof root.backAction === "function"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: backLabel.implicitWidth
            height: 32
            accessibleName: qsTr("Back")
            onClicked: {
                const action = root.backAction;
                action();
            }

            Row {
                id: backLabel
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.left"
                    size: 16
                    color: Theme.phShellMuted
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Back")
                    font: Theme.appInput
                    color: Theme.phShellMuted
                }
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.phHair
        }
    }
}
