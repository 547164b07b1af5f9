import QtQuick
import Parleyhound.Design

// A switch: a rounded track in the accent colour while on, with a white knob
// that slides to the on side. A click, Space or Return asks for the other
// value through `toggled`; the owner decides and sets `checked`.
PHPlainButton {
    id: root

    property bool checked: false

    signal toggled(bool checked)

    implicitWidth: 34
    implicitHeight: 20
    focusRadius: height / 2
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    onClicked: root.toggled(!root.checked)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.checked ? Theme.phAccent : Theme.phTextDisabled

        Behavior on color {
            HoverColorAnimation {}
        }
    }
    Rectangle {
        id: knob
        width: root.height - 4
        height: width
        radius: width / 2
        y: 2
        x: root.checked ? root.width - width - 2 : 2
        color: Theme.phShellCard
        border.width: 1
        border.color: Theme.alpha(Theme.phShellBright, 0.12)

        Behavior on x {
            NumberAnimation {
                duration: ShellMotion.hoverDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: ShellMotion.hoverCurve
            }
        }
    }
}
