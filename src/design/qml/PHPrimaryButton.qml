import QtQuick
import Parleyhound.Design

// The full-width 48-pt button of the signed-out forms. While loading it shows
// a spinner and, like a disabled one, sits on a half-opacity ground and takes
// no clicks. Connect to clicked() for its action.
PHPlainButton {
    id: root

    property string title
    property bool isLoading: false
    property bool isDisabled: false

    enabled: !isLoading && !isDisabled
    implicitWidth: 320
    implicitHeight: 48
    accessibleName: title

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.isLoading || root.isDisabled ? Theme.alpha(Theme.phAccent, 0.5) : Theme.phAccent
    }

    Text {
        anchors.centerIn: parent
        visible: !root.isLoading
        text: root.title
        font: Theme.appButton
        color: Theme.inkInverse
    }

    Spinner {
        anchors.centerIn: parent
        visible: root.isLoading
        color: Theme.inkInverse
        size: 18
    }
}
