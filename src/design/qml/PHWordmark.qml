import QtQuick
import Parleyhound.Design

// The product's wordmark at a given height, in the 798 : 265 proportions of
// the artwork; `onInk` is the variant for dark grounds.
Item {
    id: root

    property real wordmarkHeight: 26
    property bool onInk: false

    implicitHeight: wordmarkHeight
    implicitWidth: wordmarkHeight * 798 / 265
    Accessible.role: Accessible.StaticText
    Accessible.name: "parleyhound."

    Text {
        anchors.fill: parent
        text: "parleyhound."
        font: Theme.displayAt(root.wordmarkHeight)
        fontSizeMode: Text.Fit
        minimumPixelSize: 6
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.onInk ? Theme.inkInverse : Theme.phAccent
    }
}
