import QtQuick

// "New Guidance": the live coach has guidance the user has not opened.
WidgetPill {
    signal tap()
    text: qsTr("New Guidance")
    trailingSymbol: "chevron.right"
    rowSpacing: 4
    horizontalPadding: 10
    verticalPadding: 6
    onClicked: tap()
}
