import QtQuick
import Parleyhound.Design

// One symbol of the product's icon set by its name ("chevron.down",
// "play.fill", ...), drawn in `color` within a `size` square. A name the set
// does not hold draws nothing (and is logged once).
Item {
    id: root

    property string name
    property color color: Theme.ink
    property real size: 16

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        source: Icons.source(root.name, root.color)
        sourceSize.width: Math.ceil(root.size * 2)
        sourceSize.height: Math.ceil(root.size * 2)
        smooth: true
        mipmap: true
        visible: Icons.has(root.name)
    }
}
