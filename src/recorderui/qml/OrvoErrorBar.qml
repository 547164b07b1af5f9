import QtQuick
import Parleyhound.Design

// Recording failed to start or to capture: the reason and a way to fix it.
PHGlassContainer {
    id: bar

    property string message

    signal fix()

    radius: 22

    OrvoBarContent {
        width: 300
        height: implicitHeight
        status: "error"
        title: qsTr("Not capturing")
        subtitle: bar.message
        tint: Theme.phShellDim
        actionLabel: qsTr("Fix")
        onAction: bar.fix()
    }
}
