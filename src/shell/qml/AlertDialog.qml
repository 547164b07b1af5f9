import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// A small modal alert over the whole window: a title, a message (both plain
// text, never markup) and one or two buttons. `open` follows the state it shows; closing it any way emits
// `finished` (after `accepted` when the accept button closed it). The accept
// button is the default: it has the focus when the alert opens, so Return or
// Enter presses it; Escape cancels; Tab moves between the buttons. A question
// whose yes destroys something sets `rejectIsDefault`: the reject button has
// the focus instead, so Return keeps what is there.
Popup {
    id: root

    property string title
    property string message
    property string acceptText: qsTr("OK")
    property string rejectText
    property bool open: false
    property bool rejectIsDefault: false
    // The button with the focus while the alert is open.
    property Item defaultButton

    signal accepted
    signal finished

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 380
    modal: true
    focus: true
    padding: 22
    visible: open
    closePolicy: Popup.CloseOnEscape
    onOpened: defaultButton?.forceActiveFocus(Qt.PopupFocusReason)
    onClosed: finished()

    background: Rectangle {
        color: Theme.phShellContent
        radius: 12
        border.color: Theme.phHair
    }

    contentItem: Column {
        width: root.availableWidth
        spacing: 12

        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            font: Theme.app(16, Font.DemiBold)
            color: Theme.phShellBright
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: root.objectName + "Message"
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            font: Theme.app(13)
            color: Theme.phShellBody
            wrapMode: Text.WordWrap
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            topPadding: 6

            ShellSecondaryButton {
                objectName: root.objectName + "Reject"
                Component.onCompleted: {
                    if (root.rejectIsDefault)
                        root.defaultButton = this;
                }
                visible: root.rejectText.length > 0
                title: root.rejectText
                onClicked: root.close()
            }
            ShellPrimaryButton {
                objectName: root.objectName + "Accept"
                Component.onCompleted: {
                    if (!root.rejectIsDefault)
                        root.defaultButton = this;
                }
                title: root.acceptText
                onClicked: {
                    root.accepted()
                    root.close()
                }
            }
        }
    }
}
