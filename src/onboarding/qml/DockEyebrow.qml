import QtQuick
import Parleyhound.Design

// The dock card's small upper-case heading.
Text {
    property string label

    text: label.toUpperCase()
    font: Theme.tracked(Theme.app(11, Font.DemiBold), 0.4)
    color: Theme.phShellLabel
}
