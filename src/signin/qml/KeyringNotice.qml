import QtQuick
import Parleyhound.Design

// While a sign-in waits for a locked keyring: the session's sentence saying
// so, under the form's failure line.
Text {
    property bool active: false
    property var session: null

    visible: active && session !== null && session.isWaitingForKeyring
    text: visible ? session.keyringWaitMessage : ""
    width: parent ? parent.width : implicitWidth
    font: Theme.app(13)
    color: Theme.phShellMuted
    wrapMode: Text.Wrap
}
