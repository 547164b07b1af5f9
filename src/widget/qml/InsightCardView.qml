import QtQuick
import Parleyhound.Design
import Parleyhound.Widget

// One live insight: its question line, the suggested answer in quotation
// marks and the live keywords as chips. Objections are tinted red.
Rectangle {
    id: root

    // "objection", "guidance", "coach" or "callOpener" (the insight lists' kind).
    property string kind: "guidance"
    property string statement
    property string respond
    property var openers: []
    // The keywords offered as chips, in order.
    property var liveKeywords: []
    readonly property color tint: kind === "objection" ? Theme.phError : Theme.phAccent
    readonly property string questionLine: WidgetRules.insightQuestionLine(kind, statement)
    readonly property string answerText: WidgetRules.insightAnswerText(kind, respond, openers)

    signal keywordTap(string keyword)

    implicitWidth: 440
    implicitHeight: column.implicitHeight + 48
    radius: 10
    color: Theme.alpha(tint, 0.1)
    clip: true

    Rectangle {
        width: 3
        height: parent.height
        radius: 1.5
        color: root.tint
    }

    Column {
        id: column
        x: 3 + 16
        y: 24
        width: root.width - x - 20
        spacing: 12

        Rectangle {
            visible: root.questionLine !== ""
            width: parent.width
            height: question.implicitHeight + 20
            radius: 10
            color: Theme.phShellCardAlt
            Text {
                id: question
                objectName: "insightQuestion"
                x: 16
                y: 10
                width: parent.width - 32
                text: root.questionLine
                font: Theme.app(16)
                color: Theme.phShellBright
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize + 6
                wrapMode: Text.Wrap
            }
        }
        Text {
            objectName: "insightAnswer"
            visible: root.answerText !== ""
            width: parent.width
            text: root.answerText
            font: Theme.app(16)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
        Flickable {
            visible: root.liveKeywords.length > 0
            width: parent.width
            height: chips.implicitHeight
            contentWidth: chips.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            Row {
                id: chips
                spacing: 8
                Repeater {
                    model: root.liveKeywords
                    PHPlainButton {
                        required property var modelData
                        readonly property string keyword: typeof modelData === "string" ? modelData : modelData.keyword
                        objectName: "keywordChip:" + keyword
                        width: chipText.implicitWidth + 24
                        height: chipText.implicitHeight + 16
                        accessibleName: keyword
                        focusRadius: height / 2
                        onClicked: root.keywordTap(keyword)
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: Theme.fill
                            border.width: 1
                            border.color: Theme.phHair
                        }
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: parent.keyword
                            font: Theme.app(12)
                            color: Theme.phShellBody
                        }
                    }
                }
            }
        }
    }
}
