import QtQuick
import Parleyhound.Design

// The summary right after a recording: its headline, the first next steps
// and how many more there are, with Open and a close control. The headline
// and the steps can be selected and copied.
PHGlassContainer {
    id: card

    property string headline
    // The next steps: a list model with the role "text".
    property var actions: null
    property int moreCount: 0

    readonly property bool empty: headline.length === 0 && (!actions || actions.count === 0)

    signal dismiss()
    signal open()

    radius: 18

    Item {
        width: 320
        height: body.implicitHeight + 28

        Column {
            id: body
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10

            Item {
                width: parent.width
                height: Math.max(shield.implicitHeight, close.implicitHeight)
                OrvoShield {
                    id: shield
                    anchors.verticalCenter: parent.verticalCenter
                    size: 20
                    status: "done"
                }
                Text {
                    anchors.left: shield.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Summary")
                    font: Theme.app(13, Font.DemiBold)
                    color: Theme.phShellBright
                }
                OrvoPressStyle {
                    id: close
                    objectName: "closeButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.name: qsTr("Close")
                    onClicked: card.dismiss()
                    Item {
                        implicitWidth: 18
                        implicitHeight: 18
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "xmark"
                            color: Theme.phShellMuted
                            size: 10
                        }
                    }
                }
            }

            Text {
                objectName: "nothingCaptured"
                visible: card.empty
                width: parent.width
                text: qsTr("Nothing quotable was captured.")
                font: Theme.app(12)
                color: Theme.phShellMuted
                wrapMode: Text.Wrap
            }
            TextEdit {
                objectName: "headline"
                visible: card.headline.length > 0
                width: parent.width
                // At most two lines; the rest is cut off.
                height: visible ? (lineCount > 2 ? contentHeight * 2 / lineCount : contentHeight) : 0
                clip: true
                text: card.headline
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                font: Theme.app(13, Font.DemiBold)
                color: Theme.phShellBright
                selectionColor: Theme.alpha(Theme.phAccent, 0.2)
                selectedTextColor: Theme.phShellBright
                wrapMode: TextEdit.Wrap
            }
            Column {
                objectName: "nextSteps"
                visible: card.actions !== null && card.actions.count > 0
                width: parent.width
                spacing: 10
                Text {
                    topPadding: 2
                    text: qsTr("Next steps")
                    font: Theme.app(10)
                    color: Theme.phShellDim
                }
                Repeater {
                    model: card.actions
                    Row {
                        id: step
                        required property string text
                        width: parent.width
                        spacing: 7
                        Item {
                            width: 8
                            height: 11
                            SymbolIcon {
                                y: 3
                                name: "arrow.turn.down.right"
                                color: Theme.phAccent
                                size: 9
                            }
                        }
                        TextEdit {
                            objectName: "action"
                            width: step.width - 15
                            height: lineCount > 2 ? contentHeight * 2 / lineCount : contentHeight
                            clip: true
                            text: step.text
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            font: Theme.app(12)
                            color: Theme.phShellBody
                            selectionColor: Theme.alpha(Theme.phAccent, 0.2)
                            selectedTextColor: Theme.phShellBody
                            wrapMode: TextEdit.Wrap
                        }
                    }
                }
            }
            Text {
                objectName: "moreCount"
                visible: card.moreCount >= 1
                leftPadding: 15
                text: qsTr("+%1 more").arg(card.moreCount)
                font: Theme.app(11)
                color: Theme.phShellDim
            }

            OrvoPressStyle {
                objectName: "openButton"
                Accessible.name: qsTr("Open")
                onClicked: card.open()
                Row {
                    topPadding: 2
                    spacing: 4
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Open")
                        font: Theme.app(11, Font.DemiBold)
                        color: Theme.phAccent
                    }
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.right"
                        color: Theme.phAccent
                        size: 10
                    }
                }
            }
        }
    }
}
