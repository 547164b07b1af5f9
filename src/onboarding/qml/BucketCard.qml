import QtQuick
import Parleyhound.Design

// One offered product bucket: a check box, its name and its description
// (two lines at most). The whole card toggles it.
PHPlainButton {
    id: root

    property string name
    property string description
    property bool hasDescription: false
    property bool isSelected: false

    implicitHeight: content.height + 50
    accessibleName: name
    focusRadius: 16
    Accessible.checkable: true
    Accessible.checked: isSelected

    // The card's own surface under the tint of a chosen card, so whatever
    // lies behind the column never shows through.
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.phShellCard
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: root.isSelected ? Theme.alpha(Theme.phShellBright, 0.16) : Theme.phShellCard
        border.color: root.isSelected ? Theme.alpha(Theme.phAccent, 0.6) : Theme.phHair
    }
    Row {
        x: 20
        y: 25
        width: parent.width - 40
        spacing: 20

        Rectangle {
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
            id: content
            width: parent.width - 50
            spacing: 8

            Text {
                width: parent.width
                text: root.name
                font: Theme.app(16, Font.Medium)
                color: Theme.phShellBright
                wrapMode: Text.WordWrap
            }
            Text {
                width: parent.width
                visible: root.hasDescription
                text: root.description
                font: Theme.app(16)
                color: Theme.phShellDim
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
