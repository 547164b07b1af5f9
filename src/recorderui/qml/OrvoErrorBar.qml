import QtQuick
import Parleyhound.Design

// Recording failed to start or to capture, or a meeting could not be
// stored: the reason and a way to fix it (or to try again).
PHGlassContainer {
    id: bar

    property string message
    property string title: qsTr("Not capturing")
    property string actionLabel: qsTr("Fix")

    signal fix()

    radius: 22

    OrvoBarContent {
        width: 300
        height: implicitHeight
        status: "error"
        title: bar.title
        subtitle: bar.message
        tint: Theme.phShellDim
        actionLabel: bar.actionLabel
        onAction: bar.fix()
    }
}
