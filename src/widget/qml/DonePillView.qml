import QtQuick
import Parleyhound.Design

// "Done": ends the paused call. Full colour while the pointer is over it.
WidgetPill {
    signal tap()
    readonly property bool isHovered: containsMouse
    leadingSymbol: "stop.fill"
    leadingSize: 10
    text: qsTr("Done")
    textSize: 13
    fillColor: Theme.alpha(Theme.phError, isHovered ? 1 : 0.85)
    verticalPadding: 7
    onClicked: tap()
}
