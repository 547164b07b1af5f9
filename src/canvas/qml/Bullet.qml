import QtQuick
import Parleyhound.Design

// A small dot beside the first line of a 13 pt text.
Item {
    implicitWidth: 4
    implicitHeight: 10
    Rectangle {
        y: 6
        width: 4
        height: 4
        radius: 2
        color: Theme.alpha(Theme.phAccent, 0.55)
    }
}
