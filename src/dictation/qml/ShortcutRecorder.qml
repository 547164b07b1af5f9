import QtQuick
import Parleyhound.Design
import Parleyhound.Dictation

// The shortcut field: it shows the stored hotkey; a click makes it listen
// ("Press a key…", accent border) until a key, with the modifiers held with
// it, or a bare modifier pressed and released on its own ends the capture,
// which `captured` hands to the pane. While it listens the global hotkey is
// lifted, so the key reaches the field; losing the focus ends the capture.
Rectangle {
    id: root

    // The stored hotkey's name.
    property string shortcutName
    readonly property bool capturing: capture.capturing

    signal captured(int keyCode, int modifiers)
    signal listeningChanged(bool listening)

    implicitWidth: 170
    implicitHeight: 30
    radius: 8
    color: Theme.phShellCardAlt
    border.width: capturing ? 1 : 0.5
    border.color: capturing ? Theme.phAccent : Theme.phHair
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: capturing ? qsTr("Press a key") : qsTr("Shortcut: %1").arg(root.shortcutName)

    ShortcutCapture {
        id: capture
        onCapturingChanged: root.listeningChanged(capturing)
        onCaptured: (keyCode, modifiers) => root.captured(keyCode, modifiers)
    }

    onActiveFocusChanged: {
        if (!activeFocus)
            capture.cancel();
    }

    Keys.onPressed: event => {
        // Space or Return on the focused field starts listening, as a click does.
        if (!capture.capturing && (event.key === Qt.Key_Space || event.key === Qt.Key_Return)) {
            capture.begin(event.modifiers);
            event.accepted = true;
            return;
        }
        event.accepted = capture.keyPressed(event.key, event.modifiers, event.nativeScanCode, event.isAutoRepeat);
    }
    Keys.onReleased: event => {
        event.accepted = capture.keyReleased(event.key, event.modifiers, event.nativeScanCode, event.isAutoRepeat);
    }

    Text {
        objectName: "shortcutLabel"
        anchors.centerIn: parent
        width: parent.width - 16
        horizontalAlignment: Text.AlignHCenter
        text: root.capturing ? qsTr("Press a key…") : root.shortcutName
        font: Theme.app(13, Font.DemiBold)
        color: root.capturing ? Theme.phShellBody : Theme.phShellBright
        elide: Text.ElideRight
    }

    MouseArea {
        objectName: "shortcutArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onPressed: mouse => {
            root.forceActiveFocus(Qt.MouseFocusReason);
            capture.begin(mouse.modifiers);
        }
    }
}
