import QtQuick
import Parleyhound.Design

// "New Objection": the prospect raised an objection the user has not opened.
WidgetPill {
    signal tap()
    text: qsTr("New Objection")
    trailingSymbol: "chevron.right"
    fillColor: Theme.phError
    rowSpacing: 4
    horizontalPadding: 10
    verticalPadding: 6
    onClicked: tap()
}
