import QtQuick
import Parleyhound.Design

// The "Saved" confirmation beside a field: a small green dot and the word,
// fading in and out as `shown` changes.
Row {
    id: root

    property bool shown: false

    spacing: 4
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Accessible.role: Accessible.StaticText
    Accessible.name: "Saved"

    Behavior on opacity {
        NumberAnimation {
            duration: 200
            easing.type: Easing.InOutQuad
        }
    }

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: Theme.phSuccess
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "Saved"
        font: Theme.app(12, Font.Medium)
        color: Theme.phSuccessText
    }
}
