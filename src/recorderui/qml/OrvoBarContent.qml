import QtQuick
import Parleyhound.Design

// The inside of the processing and error bars: shield, title over subtitle,
// then a spinner or an action capsule at the trailing end. The subtitle wraps
// onto as many lines as it needs.
Item {
    id: content

    property string status: "processing"
    property string title
    property string subtitle
    property bool spinner: false
    property color tint: Theme.phAccent
    property string actionLabel
    // Particulars under the subtitle, behind "Details" (none: no link).
    property string details

    signal action()

    implicitHeight: Math.max(shield.implicitHeight, texts.implicitHeight,
                             actionButton.visible ? actionButton.implicitHeight : 0) + 16

    OrvoShield {
        id: shield
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 22
        status: content.status
    }
    Column {
        id: texts
        anchors.left: shield.right
        anchors.leftMargin: 10
        anchors.right: trailing.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "barTitle"
            width: parent.width
            text: content.title
            font: Theme.app(13, Font.DemiBold)
            color: Theme.phShellBright
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "barSubtitle"
            width: parent.width
            text: content.subtitle
            textFormat: Text.PlainText
            font: Theme.app(10)
            color: Theme.phShellMuted
            wrapMode: Text.Wrap
        }
        PHDetailsLink {
            objectName: "barDetails"
            width: parent.width
            topPadding: 3
            details: content.details
            fontSize: 10
        }
    }
    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: content.spinner ? spin.width : actionButton.visible ? actionButton.implicitWidth : 0
        height: Math.max(spin.visible ? spin.height : 0, actionButton.visible ? actionButton.implicitHeight : 0)

        Spinner {
            id: spin
            objectName: "barSpinner"
            visible: content.spinner
            anchors.centerIn: parent
            size: 16
            color: content.tint
        }
        OrvoPressStyle {
            id: actionButton
            objectName: "barAction"
            visible: content.actionLabel.length > 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: content.actionLabel
            onClicked: content.action()

            Rectangle {
                implicitWidth: actionText.implicitWidth + 24
                implicitHeight: actionText.implicitHeight + 12
                width: implicitWidth
                height: implicitHeight
                radius: height / 2
                color: Theme.alpha(content.tint, 0.18)
                Text {
                    id: actionText
                    anchors.centerIn: parent
                    text: content.actionLabel
                    font: Theme.app(12, Font.DemiBold)
                    color: Theme.phShellBright
                }
            }
        }
    }
}
