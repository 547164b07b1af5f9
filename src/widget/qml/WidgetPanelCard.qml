import QtQuick
import Parleyhound.Design

// One panel of the widget's stack on its card: drawn while its type is in
// the stack's drawn order, in front of the types before it.
Rectangle {
    id: root

    // "quickTip", "callOpener", "guidance" or "context".
    required property string type
    // The stack's drawn panels, back to front.
    required property var order
    default property alias content: holder.data
    readonly property int place: order.indexOf(type)
    readonly property real shownHeight: visible ? height : 0

    objectName: "panel:" + type
    visible: place >= 0
    z: place
    width: parent.width
    height: holder.childrenRect.height + 2
    radius: 12
    color: Theme.phShellCard
    border.width: 1
    border.color: Theme.phTextDisabled
    clip: true

    Item {
        id: holder
        x: 1
        y: 1
        width: parent.width - 2
        height: childrenRect.height
    }
}
