import QtQuick
import Parleyhound.Design

// A white rounded card with a hairline border around its children; it takes
// the size of its content.
Rectangle {
    id: root

    default property alias content: holder.data

    implicitWidth: holder.childrenRect.x + holder.childrenRect.width
    implicitHeight: holder.childrenRect.y + holder.childrenRect.height
    radius: 16
    color: Theme.phShellCard
    border.width: 1
    border.color: Theme.phTextDisabled

    Item {
        id: holder
        anchors.fill: parent
    }
}
