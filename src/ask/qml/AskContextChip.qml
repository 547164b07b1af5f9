import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Parleyhound.Design

// The application the overlay was summoned over, as a capsule that says
// whether its window goes with the question: filled with a close mark while
// it does, dashed and dimmed while it does not. A click flips the choice.
Item {
    id: root

    property string appName
    property string iconSource
    property bool armed: true
    readonly property string toolTipText: armed ? "Reading " + appName + " for this question. Click to leave it out."
                                                : "Not reading " + appName + ". Click to include it."
    readonly property string accessibleText: armed ? "Reading " + appName + ". Activate to exclude it."
                                                   : "Not reading " + appName + ". Activate to include it."

    signal toggled

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 6
    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleText

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.armed ? Theme.fill : "transparent"
    }

    Shape {
        anchors.fill: parent
        visible: !root.armed
        antialiasing: true
        ShapePath {
            readonly property real r: root.height / 2 - 0.5
            strokeColor: Theme.phTextDisabled
            strokeWidth: 1
            strokeStyle: ShapePath.DashLine
            dashPattern: [2, 2]
            fillColor: "transparent"
            startX: root.height / 2
            startY: 0.5
            PathLine { x: root.width - root.height / 2; y: 0.5 }
            PathArc { x: root.width - root.height / 2; y: root.height - 0.5; radiusX: root.height / 2 - 0.5; radiusY: root.height / 2 - 0.5 }
            PathLine { x: root.height / 2; y: root.height - 0.5 }
            PathArc { x: root.height / 2; y: 0.5; radiusX: root.height / 2 - 0.5; radiusY: root.height / 2 - 0.5 }
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            visible: root.iconSource !== ""
            source: root.iconSource
            sourceSize.width: 24
            sourceSize.height: 24
            opacity: root.armed ? 1 : 0.4
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.appName
            font: Theme.app(10, Font.Medium)
            color: root.armed ? Theme.phShellBright : Theme.phShellDim
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.armed
            name: "xmark"
            size: 7
            color: Theme.phShellBright
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.toggled()
    }

    ToolTip.visible: mouse.containsMouse
    ToolTip.text: root.toolTipText
    ToolTip.delay: 500
}
