import QtQuick

// The motion frames' level meter: eleven capsules side by side, each as tall
// as its fraction of the meter's 16 points (never under 2.5 points).
Row {
    id: wave

    // The bars' heights as fractions of 16 points, left to right.
    property var heights: []
    property color color

    height: 16
    spacing: 2.5

    Repeater {
        model: wave.heights

        Rectangle {
            required property real modelData
            required property int index
            objectName: "filmBar" + index
            anchors.verticalCenter: parent.verticalCenter
            width: 2.5
            height: Math.max(modelData * 16, 2.5)
            radius: width / 2
            color: wave.color
        }
    }
}
