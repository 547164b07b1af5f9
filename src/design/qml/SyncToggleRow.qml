import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// The switch row of the settings panes: the title and its caption, the
// switch at the trailing edge. `isOn` shows the setting; a click asks for
// the other value through `toggled`, and the owner writes its setting.
Item {
    id: root

    property string title
    property string caption
    property bool isOn: false

    signal toggled(bool on)

    implicitHeight: content.implicitHeight + 28
    implicitWidth: 420

    RowLayout {
        id: content
        x: 18
        y: 14
        width: root.width - 36
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3

            Text {
                Layout.fillWidth: true
                text: root.title
                font: Theme.app(13, Font.Medium)
                color: Theme.phShellBright
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: root.caption
                font: Theme.app(12)
                color: Theme.phShellLabel
                lineHeightMode: Text.FixedHeight
                lineHeight: captionMetrics.height + 2
                wrapMode: Text.Wrap
                visible: root.caption !== ""
            }
        }
        PHToggleSwitch {
            objectName: "switch"
            Layout.alignment: Qt.AlignTop
            checked: root.isOn
            accessibleName: root.title
            onToggled: on => root.toggled(on)
        }
    }

    FontMetrics {
        id: captionMetrics
        font: Theme.app(12)
    }
}
