import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// One row of the settings page that opens a pane: a tinted symbol tile, the
// title, the pane's live value and a chevron. One accessible button.
ShellRow {
    id: root

    property string icon
    property string title
    property string value

    rowHeight: 54
    Accessible.role: Accessible.Button
    Accessible.name: root.value.length > 0 ? root.title + ", " + root.value : root.title

    Rectangle {
        Layout.preferredWidth: 26
        Layout.preferredHeight: 26
        radius: 8
        color: Theme.alpha(Theme.phShellBright, 0.16)

        SymbolIcon {
            anchors.centerIn: parent
            name: root.icon
            size: 13
            color: Theme.phShellBright
        }
    }
    Text {
        objectName: "rowTitle"
        Layout.fillWidth: true
        text: root.title
        font: Theme.app(13, Font.Medium)
        color: Theme.phShellBright
        elide: Text.ElideRight
    }
    Text {
        objectName: "rowValue"
        Layout.maximumWidth: 260
        visible: root.value.length > 0
        text: root.value
        font: Theme.app(12)
        color: Theme.phShellDim
        elide: Text.ElideRight
    }
    ShellChevron {}
}
