import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// One row of the call's outline: start time, title with its note and
// speaker, and a "Captured" badge; a click seeks to the section's start.
PHPlainButton {
    id: root

    // { at, title, note, speaker, captured }: a list row or an object; an
    // empty or absent note or speaker shows nothing
    property var section: ({})
    property bool isActive: false
    property bool hovering: containsMouse

    signal seek(real seconds)

    implicitWidth: 400
    implicitHeight: content.implicitHeight + 22
    accessibleName: section.title ?? ""
    onClicked: root.seek(section.at)

    Rectangle {
        anchors.fill: parent
        color: root.isActive ? Theme.fill : root.hovering ? Theme.input : Theme.alpha(Theme.input, 0)

        Behavior on color {
            HoverColorAnimation {}
        }
    }

    RowLayout {
        id: content
        x: 14
        y: 11
        width: root.width - 28
        spacing: 12

        TabularText {
            Layout.preferredWidth: 46
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            text: Kit.formatCallTime(root.section.at)
            font: Theme.appDigits(11)
            color: root.isActive ? Theme.phShellBright : Theme.phShellDim
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3

            Text {
                Layout.fillWidth: true
                text: root.section.title ?? ""
                font: Theme.app(13, root.isActive ? Font.DemiBold : Font.Normal)
                color: Theme.phShellBody
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                visible: (root.section.note ?? "").length > 0
                text: root.section.note ?? ""
                font: Theme.app(11)
                color: Theme.phShellDim
                wrapMode: Text.Wrap
            }
            Text {
                visible: (root.section.speaker ?? "").length > 0
                text: root.section.speaker ?? ""
                font: Theme.app(10)
                color: Theme.phShellDim
            }
        }
        ShellBadge {
            Layout.alignment: Qt.AlignTop
            visible: root.section.captured === true
            text: qsTr("Captured")
            level: ShellBadge.Agreed
        }
    }
}
