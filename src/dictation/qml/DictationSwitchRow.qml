import QtQuick
import Parleyhound.Design

// A switch with its label at 14 pt: the switch shows `isOn`; a click asks for
// the other value through `toggled`, and the owner writes its setting.
Row {
    id: root

    property string title
    property bool isOn: false

    signal toggled(bool on)

    spacing: 10

    PHToggleSwitch {
        objectName: "switch"
        anchors.verticalCenter: parent.verticalCenter
        checked: root.isOn
        accessibleName: root.title
        onToggled: on => root.toggled(on)
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        font: Theme.app(14)
        color: Theme.phShellBright
    }
}
