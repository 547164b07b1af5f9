import QtQuick
import Parleyhound.Design

// A small caption inside a card: upper case, 10 pt semibold.
Text {
    property string label

    text: Kit.upper(label)
    font: Theme.tracked(Theme.app(10, Font.DemiBold), 0.3)
    color: Theme.phShellDim
}
