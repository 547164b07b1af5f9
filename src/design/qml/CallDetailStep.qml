import QtQuick
import Parleyhound.Design

// One action step: an arrow and the step, its owner first in the bold face.
Item {
    id: root

    property string text
    // Absent (undefined or null) for a step without an owner.
    property var owner

    readonly property bool hasOwner: owner !== undefined && owner !== null

    width: parent ? parent.width : 300
    implicitHeight: body.implicitHeight

    SymbolIcon {
        y: 5
        name: "arrow.turn.down.right"
        size: 8
        color: Theme.phShellBright
    }
    TextEdit {
        id: body
        x: 16
        width: root.width - x
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.RichText
        font: Theme.app(14)
        color: Theme.phShellBody
        text: (root.hasOwner ? "<b>" + String(root.owner).replace(/&/g, "&amp;").replace(/</g, "&lt;") + ": </b>" : "")
              + root.text.replace(/&/g, "&amp;").replace(/</g, "&lt;")
    }
}
