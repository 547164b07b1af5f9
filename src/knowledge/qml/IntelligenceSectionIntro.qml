import QtQuick
import Parleyhound.Design

// The sentence under a domain's caption, wrapped over as many lines as it needs.
Text {
    width: parent ? parent.width : implicitWidth
    font: Theme.app(13)
    color: Theme.phShellMuted
    wrapMode: Text.Wrap
}
