import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// One commitment to triage: its text (struck through and faded once handled)
// and the buttons its state offers, at 45 % until the pointer is over the row.
Item {
    id: root

    property string displayText
    // "candidate", "open" or "handled".
    property string commitmentState: "candidate"
    // [{ verdict, title, symbol }]
    property var buttons: []
    readonly property bool hovering: hover.hovered

    signal verdict(string verdict)

    width: parent ? parent.width : 300
    implicitHeight: Math.max(step.implicitHeight, controls.implicitHeight + 1)

    Rectangle {
        x: -6
        y: -3
        width: root.width + 12
        height: root.height + 6
        radius: 6
        color: root.hovering ? Theme.phShellCardAlt : "transparent"
        Behavior on color {
            ColorAnimation { duration: 120; easing.type: Easing.OutQuad }
        }
    }

    HoverHandler {
        id: hover
    }

    // The step's arrow and text, as the call detail draws a step; a handled
    // one is struck through and faded.
    Item {
        id: step
        width: root.width - controls.width - 8
        implicitHeight: body.implicitHeight
        opacity: root.commitmentState === "handled" ? 0.45 : 1
        Behavior on opacity {
            NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
        }

        SymbolIcon {
            y: 5
            name: "arrow.turn.down.right"
            size: 8
            color: Theme.phShellBright
        }
        Text {
            id: body
            objectName: "commitmentText"
            x: 16
            width: step.width - x
            readonly property string escaped: root.displayText.replace(/&/g, "&amp;").replace(/</g, "&lt;")
            text: root.commitmentState === "handled" ? "<s>" + escaped + "</s>" : escaped
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            font: Theme.app(14)
            color: root.commitmentState === "handled" ? Theme.phShellDim : Theme.phShellBody
        }
    }

    Row {
        id: controls
        anchors.right: parent.right
        y: 1
        spacing: 4
        opacity: root.hovering ? 1 : 0.45
        Behavior on opacity {
            NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
        }

        Text {
            visible: root.commitmentState === "open"
            anchors.verticalCenter: parent.verticalCenter
            rightPadding: 2
            text: qsTr("Open")
            font: Theme.app(10, Font.Medium)
            color: Theme.phShellDim
        }
        Repeater {
            model: root.buttons

            PHPlainButton {
                id: button

                required property var modelData

                objectName: "verdict-" + button.modelData.verdict
                width: 20
                height: 20
                accessibleName: button.modelData.title
                ToolTip.visible: button.containsMouse
                ToolTip.text: button.modelData.title
                onClicked: () => root.verdict(button.modelData.verdict)

                SymbolIcon {
                    anchors.centerIn: parent
                    name: button.modelData.symbol
                    size: 11
                    color: Theme.phShellBody
                }
            }
        }
    }
}
