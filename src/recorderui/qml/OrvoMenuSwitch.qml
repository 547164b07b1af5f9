import QtQuick
import Parleyhound.Design

// The menu's small switch, tinted ink when on. Clicking flips `checked` and
// reports it through `toggled`.
Item {
    id: root

    property bool checked: false
    signal toggled(bool checked)

    implicitWidth: 28
    implicitHeight: 16
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.checked ? Theme.ink : Theme.fill
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Rectangle {
        width: root.height - 4
        height: width
        radius: width / 2
        y: 2
        x: root.checked ? root.width - width - 2 : 2
        color: "white"
        Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.toggled(!root.checked)
    }
}
