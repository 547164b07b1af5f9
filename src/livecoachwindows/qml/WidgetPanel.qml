import QtQuick
import Parleyhound.Shell
import Parleyhound.Design
import Parleyhound.AddContext
import Parleyhound.LiveCoachWindows

// The floating widget until its bar and call panels come: a named
// placeholder that moves the window when dragged, and the add-context panel
// over it while the widget's model has it open.
Item {
    id: root

    required property WidgetViewModel widget
    required property AddContextViewModel addContext

    NamedPlaceholder {
        anchors.fill: parent
        visible: !root.widget.isContextOpen
        name: "Live-coach widget"
        detail: qsTr("The live coach's bar, meeting card and call panels.")
        actions: [{ text: qsTr("Add Context"), run: () => root.widget.isContextOpen = true }]

        MouseArea {
            anchors.fill: parent
            z: -1
            onPressed: root.Window.window.startSystemMove()
        }
    }

    // The add-context panel in a card of its own (the window is transparent).
    Rectangle {
        anchors.fill: addContextPanel
        visible: addContextPanel.visible
        radius: 12
        color: Theme.phShellCard
        border.width: 1
        border.color: Theme.phTextDisabled
    }

    AddContextView {
        id: addContextPanel
        objectName: "addContextPanel"
        anchors.centerIn: parent
        visible: root.widget.isContextOpen
        viewModel: root.addContext
        onVisibleChanged: {
            if (visible)
                root.addContext.load()
            else
                root.addContext.close()
        }
        onCloseRequested: root.widget.isContextOpen = false
    }
}
