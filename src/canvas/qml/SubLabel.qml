import QtQuick
import Parleyhound.Design

// A section caption inside a tile.
Text {
    font: Theme.app(11, Font.DemiBold)
    color: Theme.alpha(Theme.phTextSecondary, 0.9)
}
