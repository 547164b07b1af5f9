import QtQuick
import Parleyhound.Design

// The widget's simple pills: a capsule button holding an optional leading
// symbol, a text and an optional trailing symbol, in one row.
PHPlainButton {
    id: root

    property string leadingSymbol
    property real leadingSize: 11
    property string text
    property real textSize: 12
    property string trailingSymbol
    property real trailingSize: 9
    property color textColor: "white"
    property color fillColor: Theme.phAccent
    property real rowSpacing: 6
    property real horizontalPadding: 14
    property real verticalPadding: 8

    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: row.implicitHeight + 2 * verticalPadding
    accessibleName: text
    focusRadius: height / 2

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.fillColor
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: root.rowSpacing

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.leadingSymbol !== ""
            name: root.leadingSymbol
            size: root.leadingSize
            color: root.textColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: Theme.app(root.textSize)
            color: root.textColor
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.trailingSymbol !== ""
            name: root.trailingSymbol
            size: root.trailingSize
            color: root.textColor
        }
    }
}
