import QtQuick
import Parleyhound.Design

// A section's heading in the brief: upper-cased for display (the label
// keeps its case), tracked 1 pt.
Text {
    property string label

    text: label.toUpperCase()
    font: Theme.tracked(Theme.app(11, Font.DemiBold), 1)
    color: Theme.phShellBody
}
