import QtQuick
import Parleyhound.Design

// A title, a message and, when a button title is given, a plain button.
Column {
    id: root

    property string title
    property string message
    property string buttonTitle

    signal action

    spacing: 8

    Text {
        objectName: "messageTitle"
        width: root.width
        text: root.title
        font: Theme.app(14, Font.DemiBold)
        color: Theme.phShellBright
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "messageText"
        width: root.width
        text: root.message
        font: Theme.app(13)
        color: Theme.phShellBody
        wrapMode: Text.Wrap
    }
    Item {
        width: root.width
        height: button.height + 4
        visible: root.buttonTitle !== ""

        PHPlainButton {
            id: button
            objectName: "messageButton"
            y: 4
            width: buttonLabel.implicitWidth
            height: buttonLabel.implicitHeight
            accessibleName: root.buttonTitle
            onClicked: root.action()

            Text {
                id: buttonLabel
                text: root.buttonTitle
                font: Theme.app(12, Font.DemiBold)
                color: Theme.phShellBright
            }
        }
    }
}
