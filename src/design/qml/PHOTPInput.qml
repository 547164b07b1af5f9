import QtQuick
import Parleyhound.Design

// A one-time-code input: `maxLength` boxes over one hidden entry that keeps
// only numeric characters, at most `maxLength` of them, however they arrive
// (typed, deleted or pasted).
Item {
    id: root

    property string value
    property int maxLength: 6
    readonly property bool isFocused: entry.activeFocus
    readonly property int activeSlot: Kit.activeCodeSlot(isFocused, slots.filter(c => c !== "").length, maxLength)
    readonly property var slots: Kit.codeSlots(value, Math.max(0, maxLength))

    // Return or Enter in the input.
    signal submitted

    function focusEntry() {
        entry.forceActiveFocus();
    }

    implicitWidth: Math.max(0, maxLength * 50 + (maxLength - 1) * 10)
    implicitHeight: 50

    TextInput {
        id: entry
        objectName: "codeEntry"
        activeFocusOnTab: true
        anchors.centerIn: parent
        width: 1
        height: 1
        opacity: 0.001
        text: root.value
        onTextEdited: {
            const code = Kit.filterCode(text, root.maxLength);
            root.value = code;
            if (text !== code)
                text = Qt.binding(() => root.value);
        }
        onAccepted: root.submitted()
        inputMethodHints: Qt.ImhDigitsOnly
        Accessible.name: qsTr("Verification code")
    }

    Row {
        anchors.centerIn: parent
        spacing: 10

        Repeater {
            model: root.slots

            OTPSlot {
                required property int index
                required property string modelData

                character: modelData
                isActive: index === root.activeSlot
            }
        }
    }

    TapHandler {
        onTapped: entry.forceActiveFocus()
    }
}
