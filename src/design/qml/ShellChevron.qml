import QtQuick
import Parleyhound.Design

// The trailing arrow of a row: it darkens and moves 3 pt towards the trailing
// edge while the enclosing ShellRow is hovered; outside a row it rests.
Item {
    id: root

    // The hover of the nearest enclosing ShellRow, false when there is none.
    property bool hovering: {
        for (let p = parent; p; p = p.parent) {
            if (p["shellRowHovering"] !== undefined)
                return p["shellRowHovering"];
        }
        return false;
    }

    implicitWidth: 14
    implicitHeight: 11

    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        x: root.hovering ? 3 : 0
        name: "chevron.right"
        size: 11
        color: root.hovering ? Theme.phShellBody : Theme.phShellChevron

        Behavior on x {
            HoverNumberAnimation {}
        }
        Behavior on color {
            HoverColorAnimation {}
        }
    }
}
