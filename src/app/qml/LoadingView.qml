import QtQuick
import Parleyhound.Design

// The window while the session is restored or the backend is asked about
// onboarding: a white fill and a spinner, and under it, while the restore
// waits for a locked keyring, the session's sentence saying so.
Rectangle {
    id: root

    // The session being restored; none while onboarding is checked.
    property var session: null

    objectName: "loadingView"
    color: Theme.phShellContent

    Spinner {
        id: spinner
        anchors.centerIn: parent
        size: 24
        scale: 1.5
        color: Theme.phAccent
    }
    Text {
        objectName: "keyringWait"
        anchors.top: spinner.bottom
        anchors.topMargin: 28
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(360, root.width - 48)
        visible: root.session !== null && root.session.isWaitingForKeyring
        text: visible ? root.session.keyringWaitMessage : ""
        horizontalAlignment: Text.AlignHCenter
        font: Theme.app(13)
        color: Theme.phShellMuted
        wrapMode: Text.Wrap
    }
}
