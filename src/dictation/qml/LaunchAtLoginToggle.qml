import QtQuick
import Parleyhound.Design
import Parleyhound.Dictation

// The launch-at-login switch: it shows what the session's autostart entry
// says, read each time it is shown and again after every change, so a change
// the system refuses puts the switch back.
Column {
    id: root

    spacing: 6

    LoginItemSwitch {
        id: loginItem
        objectName: "loginItem"
    }
    Component.onCompleted: loginItem.refresh()

    DictationSwitchRow {
        objectName: "launchAtLogin"
        title: qsTr("Launch Parleyhound at login")
        isOn: loginItem.enabled
        onToggled: on => loginItem.setOn(on)
    }
    Text {
        width: root.width
        text: qsTr("Dictation only works while Parleyhound is running.")
        font: Theme.app(12)
        color: Theme.phShellBody
        wrapMode: Text.Wrap
    }
}
