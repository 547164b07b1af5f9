import QtQuick
import Parleyhound.Design

// A section title of the brief card.
Text {
    font: Theme.tracked(Theme.app(9, Font.Bold), 0.6)
    color: Theme.phShellDim
}
