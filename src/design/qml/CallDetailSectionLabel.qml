import QtQuick
import Parleyhound.Design

// A section's title in a call's detail: 16 pt semibold, 16 above, 4 below.
Item {
    id: root

    property string text

    width: parent ? parent.width : implicitWidth
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 20

    Text {
        id: label
        y: 16
        width: root.width
        text: root.text
        font: Theme.app(16, Font.DemiBold)
        color: Theme.phShellBright
        wrapMode: Text.Wrap
    }
}
