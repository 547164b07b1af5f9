import QtQuick
import Parleyhound.Design

// The press feedback of every control of the recorder widget: while held its
// content shrinks to 95.5 % and dims to 85 %, and both come back on release.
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
            NumberAnimation { duration: OrvoMotion.pressDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.pressCurve }
        }
        Behavior on opacity {
            NumberAnimation { duration: OrvoMotion.pressDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.pressCurve }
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
