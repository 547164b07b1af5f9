import QtQuick
import Parleyhound.Design

// One company size: a check box, its label and its detail; the whole row
// toggles it and is tinted while it is chosen.
PHPlainButton {
    id: root

    property string label
    property string detail
    property bool isSelected: false

    implicitHeight: 18 + Math.max(30, texts.height) + 18
    accessibleName: label
    focusRadius: 0
    Accessible.checkable: true
    Accessible.checked: isSelected

    Rectangle {
        anchors.fill: parent
        color: root.isSelected ? Theme.fill : "transparent"
        Behavior on color {
            ColorAnimation {
                duration: 150
                easing.type: Easing.InOutQuad
            }
        }
    }
    Row {
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 40
        spacing: 20

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            radius: 6
            color: root.isSelected ? Theme.phAccent : Theme.phCardInner
            border.color: root.isSelected ? "transparent" : Theme.phBorder

            SymbolIcon {
                anchors.centerIn: parent
                visible: root.isSelected
                name: "checkmark"
                size: 16
                color: Theme.inkInverse
            }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 50
            spacing: 2

            Text {
                text: root.label
                font: Theme.app(16, root.isSelected ? Font.DemiBold : Font.Normal)
                color: root.isSelected ? Theme.phShellBright : Theme.phShellDim
            }
            Text {
                visible: root.detail.length > 0
                text: root.detail
                font: Theme.app(13)
                color: Theme.phShellLabel
            }
        }
    }
}
