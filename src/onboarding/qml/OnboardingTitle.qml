import QtQuick
import Parleyhound.Design

// The large title at the top of every onboarding step's column: the serif
// display face at 30, medium, centred, wrapping onto as many lines as it
// needs and never cut short.
Text {
    width: parent ? parent.width : implicitWidth
    font: Theme.displayAt(30)
    color: Theme.phShellBright
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
    elide: Text.ElideNone
    maximumLineCount: 1000
}
