import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.RecorderUI

// One switch row of a settings card: the title and its caption, the switch
// at the trailing edge and, when there is one, a small note under it.
// `isOn` shows the setting; a change is asked for through `toggled`.
Item {
    id: root

    property string title
    property string caption
    // Empty: no note.
    property string trailingNote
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
                lineHeight: 1.15
                wrapMode: Text.Wrap
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 4

            PHToggleSwitch {
                objectName: "switch"
                Layout.alignment: Qt.AlignRight
                checked: root.isOn
                accessibleName: root.title
                onToggled: on => root.toggled(on)
            }
            TabularText {
                objectName: "trailingNote"
                Layout.alignment: Qt.AlignRight
                visible: root.trailingNote.length > 0
                text: root.trailingNote
                font: Theme.appDigits(11, Font.Medium)
                color: Theme.phShellDim
            }
        }
    }
}
