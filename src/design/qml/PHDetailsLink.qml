import QtQuick
import Parleyhound.Design

// "Details" under a short message: a click shows the particulars below it
// (plain text that can be selected, so a folder's path can be copied), a
// second click hides them again. Nothing shows while there are no details.
Column {
    id: root

    property string details
    property int fontSize: 11
    property color textColor: Theme.phShellMuted
    property color linkColor: Theme.phAccent
    property bool expanded: false

    visible: details.length > 0
    spacing: 4

    PHPlainButton {
        objectName: root.objectName + "Toggle"
        implicitWidth: toggleLabel.implicitWidth
        implicitHeight: toggleLabel.implicitHeight
        accessibleName: toggleLabel.text
        onClicked: root.expanded = !root.expanded

        Text {
            id: toggleLabel
            text: root.expanded ? qsTr("Hide details") : qsTr("Details")
            font: Theme.app(root.fontSize, Font.DemiBold)
            color: root.linkColor
        }
    }
    TextEdit {
        objectName: root.objectName + "Text"
        visible: root.expanded
        width: root.width
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        text: root.details
        font: Theme.app(root.fontSize)
        color: root.textColor
    }
}
