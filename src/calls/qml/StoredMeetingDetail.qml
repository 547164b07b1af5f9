import QtQuick
import Parleyhound.Design

// A stored meeting in the detail pane, until the meeting library's own
// detail arrives: its title and where the rest will show.
Column {
    id: root

    property string title

    objectName: "storedMeetingDetail"

    CallDetailHeader {
        width: root.width
        title: root.title
        meta: qsTr("Recorded on this computer")
    }
    Rectangle {
        width: root.width
        height: 1
        color: Theme.phHair
    }
    Text {
        x: 16
        width: root.width - 32
        topPadding: 16
        wrapMode: Text.Wrap
        text: qsTr("The meeting's summary and transcript open here.")
        font: Theme.app(12)
        color: Theme.phShellDim
    }
}
