import QtQuick

// The motion frames' stop button: a small red rounded square on a red tinted
// circle, with a soft red halo while `shadow` is above zero.
Item {
    id: button

    property color tint
    property real tintOpacity: 0.16
    property real shadow: 0

    implicitWidth: 27
    implicitHeight: 27

    Rectangle {
        objectName: "stopHalo"
        anchors.centerIn: parent
        visible: button.shadow > 0.01
        width: parent.width + 14
        height: width
        radius: width / 2
        color: button.tint
        opacity: button.shadow * 0.3
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.tint
        opacity: button.tintOpacity
    }
    Rectangle {
        anchors.centerIn: parent
        width: 11
        height: 11
        radius: 3
        color: button.tint
    }
}
