import QtQuick
import Parleyhound.Design

// The widget's settings symbol.
SymbolIcon {
    name: "slider.horizontal.3"
    size: 13
    color: Theme.phShellDim
}
