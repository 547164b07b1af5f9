import QtQuick
import Parleyhound.Design

// What a card shows when the analysis found nothing for it: why, and a
// button that fixes it when one is offered.
Column {
    id: root

    property string text
    property string action

    signal fix()

    width: parent ? parent.width : implicitWidth
    spacing: 10

    Text {
        width: parent.width
        text: root.text
        font: Theme.app(14)
        color: Theme.phShellDim
        wrapMode: Text.WordWrap
    }
    PHPlainButton {
        visible: root.action !== ""
        accessibleName: root.action
        width: actionText.implicitWidth
        height: actionText.implicitHeight + 4
        onClicked: root.fix()
        Text {
            id: actionText
            anchors.verticalCenter: parent.verticalCenter
            text: root.action
            font: Theme.app(13, Font.DemiBold)
            color: Theme.phAccent
        }
    }
}
