import QtQuick
import Parleyhound.Design

// The window while the session is restored or the backend is asked about
// onboarding: a white fill and a spinner.
Rectangle {
    objectName: "loadingView"
    color: Theme.phShellContent

    Spinner {
        anchors.centerIn: parent
        size: 24
        scale: 1.5
        color: Theme.phAccent
    }
}
