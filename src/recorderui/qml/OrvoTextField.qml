import QtQuick
import Parleyhound.Design

// A compact single-line field for the settings cards: a 32-pt rounded box
// in the card's inner tint, its placeholder while empty, and the focus ring
// while typing. `text` is the caller's value.
Item {
    id: root

    property string text
    property string placeholder

    // The user changed the text.
    signal edited(string text)
    // Return or Enter in the field.
    signal submitted

    function focusEntry() {
        entry.forceActiveFocus();
    }

    implicitWidth: 200
    implicitHeight: 32

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.phCardInner
        border.width: 1
        border.color: Theme.phHair
    }
    FocusRing {
        shapeRadius: 8
        visible: entry.activeFocus
    }
    TapHandler {
        onTapped: entry.forceActiveFocus()
    }
    TextInput {
        id: entry
        x: 10
        width: root.width - 20
        anchors.verticalCenter: parent.verticalCenter
        activeFocusOnTab: true
        text: root.text
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()
        font: Theme.app(13)
        color: Theme.phShellBright
        selectionColor: Theme.alpha(Theme.ink, 0.18)
        selectedTextColor: Theme.phShellBright
        selectByMouse: true
        clip: true
        Accessible.name: root.placeholder

        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: entry.text.length === 0
            text: root.placeholder
            font: Theme.app(13)
            color: Theme.phShellDim
        }
    }
}
