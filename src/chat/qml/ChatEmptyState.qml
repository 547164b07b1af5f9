import QtQuick
import Parleyhound.Design
import Parleyhound.Chat

// A conversation without turns: the greeting by first name, today's date, the
// large composer and three example questions that ask at once.
Item {
    id: root

    required property ChatViewModel model
    readonly property alias composer: composer

    objectName: "chatEmptyState"

    Column {
        id: block

        width: Math.min(768, root.width)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        spacing: 22

        Column {
            width: parent.width
            spacing: 5

            Text {
                objectName: "chatGreeting"
                width: parent.width
                text: root.model.greeting
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.tracked(Theme.displayAt(22), -0.2)
                color: Theme.phShellBright
            }
            Text {
                objectName: "chatDateLine"
                text: root.model.dateLine
                textFormat: Text.PlainText
                font: Theme.app(13)
                color: Theme.phShellDim
            }
        }
        ChatComposer {
            id: composer

            width: parent.width
            model: root.model
            large: true
        }
        PHFlowLayout {
            width: parent.width
            spacing: 8

            Repeater {
                model: root.model.examples

                PHPlainButton {
                    id: chip

                    required property string modelData

                    objectName: "chatExample"
                    implicitWidth: chipText.implicitWidth + 24
                    implicitHeight: 30
                    width: implicitWidth
                    height: implicitHeight
                    focusRadius: 15
                    accessibleName: modelData
                    onClicked: root.model.askExample(chip.modelData)

                    Rectangle {
                        anchors.fill: parent
                        radius: 15
                        color: chip.containsMouse ? Theme.fill : Theme.card
                        border.width: 1
                        border.color: Theme.phHair

                        Behavior on color {
                            ColorAnimation {
                                duration: 140
                            }
                        }
                    }
                    Text {
                        id: chipText

                        anchors.centerIn: parent
                        text: chip.modelData
                        textFormat: Text.PlainText
                        font: Theme.app(12)
                        color: Theme.phShellBody
                    }
                }
            }
        }
    }
}
