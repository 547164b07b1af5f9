import QtQuick
import Parleyhound.Design

// One pain point or focus area: a dot, then the text; an emphasised lead
// (before the first colon) is bold, the rest regular.
Row {
    id: root

    property string lead
    property bool hasLead: false
    property string rest

    function escaped(text: string): string {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    spacing: 10

    Rectangle {
        y: 8
        width: 4
        height: 4
        radius: 2
        color: Theme.alpha(Theme.phShellBody, 0.7)
    }
    Text {
        width: root.width - 14
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize + 3
        font: Theme.app(13)
        color: root.hasLead ? Theme.phShellBody : Theme.phShellBright
        text: root.hasLead
              ? "<b><font color=\"" + Theme.phShellBright + "\">" + root.escaped(root.lead) + ": </font></b>"
                + root.escaped(root.rest)
              : root.escaped(root.rest)
    }
}
