import QtQuick
import Parleyhound.Design

// The shell's card around its children, padded 16 points at top and bottom
// and 18 at the sides.
ShellCard {
    topPadding: 16
    bottomPadding: 16
    leadingPadding: 18
    trailingPadding: 18
    flush: false
}
