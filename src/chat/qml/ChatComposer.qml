import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.Chat

// The card in which the user types a question and sends it, or stops the
// answer that is arriving. Docked under the transcript, or large inside the
// empty screen with a footer saying where answers come from. It edits the
// dashboard's chat draft through the screen's model.
Rectangle {
    id: root

    required property ChatViewModel model
    property bool large: false
    readonly property alias field: field

    objectName: root.large ? "chatComposerLarge" : "chatComposer"
    implicitHeight: column.implicitHeight
    radius: 16
    color: Theme.phShellCard
    border.width: 1
    border.color: field.activeFocus ? Theme.inkDisabled : Theme.phHair
    clip: true

    Behavior on border.color {
        ColorAnimation {
            duration: 140
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1]
        }
    }

    Column {
        id: column

        width: root.width

        ScrollView {
            id: scroller

            readonly property real lineHeight: fontMetrics.lineSpacing
            readonly property int minLines: root.large ? 3 : 1
            readonly property int maxLines: root.large ? 8 : 6

            width: parent.width
            height: Math.min(Math.max(field.contentHeight, lineHeight * minLines), lineHeight * maxLines)
                    + field.topPadding + field.bottomPadding
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            TextArea {
                id: field

                objectName: "chatComposerField"
                leftPadding: root.large ? 18 : 16
                rightPadding: root.large ? 18 : 16
                topPadding: root.large ? 16 : 12
                bottomPadding: root.large ? 6 : 4
                background: null
                placeholderText: qsTr("Ask anything about your calls")
                placeholderTextColor: Theme.phShellDim
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font: Theme.app(root.large ? 14 : 13)
                color: Theme.phShellBright
                selectByMouse: true
                text: root.model.dashState ? root.model.dashState.chatDraft : ""
                onTextChanged: {
                    if (root.model.dashState && root.model.dashState.chatDraft !== text)
                        root.model.dashState.chatDraft = text;
                }
                Keys.onPressed: event => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && !(event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true;
                        root.model.ask();
                    }
                }
                // Tab moves on, as in every other field: a question has no
                // use for a tab character, and the keyboard must not be
                // trapped here.
                Keys.onTabPressed: event => {
                    const next = field.nextItemInFocusChain(true);
                    if (next)
                        next.forceActiveFocus(Qt.TabFocusReason);
                    event.accepted = true;
                }
                Keys.onBacktabPressed: event => {
                    const previous = field.nextItemInFocusChain(false);
                    if (previous)
                        previous.forceActiveFocus(Qt.BacktabFocusReason);
                    event.accepted = true;
                }
            }
        }
        FontMetrics {
            id: fontMetrics

            font: field.font
        }

        Item {
            width: parent.width
            height: 26 + 10

            Row {
                x: 10
                spacing: 6

                Repeater {
                    model: [{ icon: "paperclip", label: qsTr("Attach") },
                        { icon: "at", label: qsTr("Scope to an account") }]

                    ComposerIconButton {
                        required property var modelData

                        icon: modelData.icon
                        label: modelData.label
                    }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 10
                spacing: 6

                Text {
                    objectName: "chatEnterHint"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.model.showEnterHint
                    rightPadding: 2
                    text: qsTr("Enter to ask")
                    font: Theme.app(11)
                    color: Theme.phShellDim
                }
                ComposerIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "mic"
                    label: qsTr("Dictate")
                }
                PHPlainButton {
                    objectName: "chatSendButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    height: 30
                    focusRadius: 15
                    enabled: root.model.sendEnabled
                    accessibleName: root.model.sendLabel
                    onClicked: root.model.sendPressed()

                    Rectangle {
                        anchors.fill: parent
                        radius: 15
                        color: root.model.sendActive ? Theme.ink : Theme.fill
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: root.model.sendIcon
                        size: 13
                        color: root.model.sendActive ? Theme.inkInverse : Theme.phShellDim
                    }
                }
            }
        }

        Rectangle {
            visible: root.large
            width: parent.width
            height: footerRow.implicitHeight + 16
            color: Theme.phShellCardAlt

            ShellHairline {
                width: parent.width
                inset: 0
            }
            Row {
                id: footerRow

                x: 14
                y: 8
                width: parent.width - 28
                spacing: 8

                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "cylinder.split.1x2"
                    size: 11
                    color: Theme.phShellDim
                }
                Text {
                    width: parent.width - 19
                    text: qsTr("Answers come from your recorded calls, your accounts, your calendar and your Varoz Izove. Nothing else.")
                    wrapMode: Text.Wrap
                    font: Theme.app(11)
                    color: Theme.phShellDim
                }
            }
        }
    }

    component ComposerIconButton: PHPlainButton {
        id: iconButton

        property string icon
        property string label

        width: 26
        height: 26
        accessibleName: label
        ToolTip.visible: containsMouse
        ToolTip.text: label
        ToolTip.delay: 600

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: iconButton.containsMouse ? Theme.fill : "transparent"

            Behavior on color {
                ColorAnimation {
                    duration: 140
                }
            }
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: iconButton.icon
            size: 13
            color: Theme.phShellDim
        }
    }
}
