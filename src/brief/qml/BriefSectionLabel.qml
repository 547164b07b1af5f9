import QtQuick
import Parleyhound.Design

// A section's heading in the brief: upper-cased, tracked 1 pt.
Text {
    font: Theme.tracked(Theme.app(11, Font.DemiBold), 1)
    font.capitalization: Font.AllUppercase
    color: Theme.phShellBody
}
