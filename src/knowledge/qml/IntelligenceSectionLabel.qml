import QtQuick
import Parleyhound.Design

// A domain's section caption: upper case, 11 pt semibold.
Text {
    property string label

    text: Kit.upper(label)
    font: Theme.tracked(Theme.app(11, Font.DemiBold), 0.5)
    color: Theme.phShellLabel
}
