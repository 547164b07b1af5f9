import QtQuick
import Parleyhound.Design

// The line under a signed-out form: a prompt and a link ("Don't have an
// account?" "Sign up"). Connect to linkActivated() for the link's action.
Row {
    id: root

    property string promptText
    property string linkText

    signal linkActivated

    spacing: 2
    topPadding: 8

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.promptText
        font: Theme.appCaption
        color: Theme.phShellMuted
    }

    PHPlainButton {
        anchors.verticalCenter: parent.verticalCenter
        width: link.implicitWidth
        height: link.implicitHeight
        accessibleName: root.linkText
        onClicked: root.linkActivated()

        Text {
            id: link
            text: root.linkText
            font: Theme.appCaption
            color: Theme.phAccent
        }
    }
}
