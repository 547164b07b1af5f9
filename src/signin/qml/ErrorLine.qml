import QtQuick
import Parleyhound.Design

// A screen's failure line: shown only while it has text, in the error colour,
// across the form's width.
Text {
    property bool centred: false

    visible: text.length > 0
    width: parent ? parent.width : implicitWidth
    font: Theme.app(13)
    color: Theme.phError
    horizontalAlignment: centred ? Text.AlignHCenter : Text.AlignLeft
    wrapMode: Text.Wrap
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
}
