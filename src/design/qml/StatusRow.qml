import QtQuick
import Parleyhound.Design

// One label-and-value line across its width: the label at the leading edge,
// the value at the trailing edge, both centred on the line.
Item {
    id: root

    property string label
    property string value

    implicitWidth: labelText.implicitWidth + 8 + valueText.implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)

    Text {
        id: labelText
        objectName: "statusLabel"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, root.width - valueText.width - 8))
        text: root.label
        font: Theme.app(12)
        color: Theme.phShellLabel
        elide: Text.ElideRight
    }
    Text {
        id: valueText
        objectName: "statusValue"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.value
        font: Theme.app(12, Font.Medium)
        color: Theme.phShellBright
    }
}
