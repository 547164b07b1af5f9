import QtQuick
import Parleyhound.Design

// The press feedback of the recorder's controls and the meeting library's
// buttons: while held its content shrinks to 95.5 % and dims to 85 %, and both
// come back on release.
// The whole bounding rectangle takes clicks.
Item {
    id: control

    default property alias content: holder.data
    readonly property bool pressed: area.pressed
    property alias hovered: area.containsMouse

    signal clicked()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.onPressAction: control.clicked()
    Keys.onSpacePressed: control.clicked()

    Item {
        id: holder
        anchors.fill: parent
        scale: control.pressed ? 0.955 : 1
        opacity: control.pressed ? 0.85 : 1
        Behavior on scale {
            NumberAnimation { duration: ShellMotion.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: ShellMotion.hoverCurve }
        }
        Behavior on opacity {
            NumberAnimation { duration: ShellMotion.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: ShellMotion.hoverCurve }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: control.clicked()
    }
}
