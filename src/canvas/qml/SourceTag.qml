import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// Where a pre-call item came from, as a small capsule; nothing without one.
Rectangle {
    id: root
    property var source: undefined
    readonly property string tagText: CanvasText.sourceTagText(root.source)
    readonly property color tint: CanvasText.sourceTagColor(root.source)

    visible: root.tagText.length > 0
    implicitWidth: visible ? label.implicitWidth + 12 : 0
    implicitHeight: visible ? label.implicitHeight + 4 : 0
    radius: height / 2
    color: Theme.alpha(root.tint, 0.14)
    Text {
        id: label
        anchors.centerIn: parent
        text: root.tagText
        font: Theme.tracked(Theme.displayAt(9), 0.4)
        color: root.tint
    }
}
