import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The business case being assembled: one slot per figure, which are filled
// and which need confirming, the sunk total once ready and the line to say.
CanvasTile {
    id: root

    property var update: ({})
    readonly property string status: root.update.status ?? "collecting"
    readonly property var inputs: root.update.inputs ?? ({})
    readonly property var suspect: root.update.suspect ?? []
    readonly property var slotKeys: CanvasText.slotOrder(root.update.required ?? [], root.inputs)
    readonly property int filled: root.slotKeys.filter(k => root.inputs[k] !== undefined).length
    readonly property string say: root.update.say ?? ""

    title: "BUSINESS CASE"
    systemImage: "dollarsign.circle"
    hint: CanvasText.businessCaseHint(root.status)

    function barColor(key) {
        if (root.suspect.indexOf(key) >= 0)
            return Theme.alpha(Theme.phWarning, 0.7);
        return root.inputs[key] !== undefined ? Theme.phAccent : Theme.phProgressTrack;
    }

    compact: Component {
        Row {
            spacing: 8
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Repeater {
                    model: root.slotKeys
                    Rectangle {
                        required property string modelData
                        width: 16
                        height: 4
                        radius: 2
                        color: root.barColor(modelData)
                    }
                }
            }
            Text {
                objectName: "slotCount"
                anchors.verticalCenter: parent.verticalCenter
                text: CanvasText.slotCountText(root.filled, root.slotKeys.length)
                font: Theme.appDigits(11, Font.Medium)
                color: Theme.phTextSecondary
            }
            Text {
                objectName: "sunkTotal"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.status === "ready" && root.update.sunk_total !== undefined && root.update.sunk_total !== null
                text: visible ? CanvasText.formatValue(root.update.sunk_total) + " sunk" : ""
                font: Theme.appDigits(11, Font.DemiBold)
                color: Theme.alpha(Theme.phAccent, 0.9)
            }
        }
    }

    content: Component {
        Column {
            id: body
            spacing: 8
            Repeater {
                model: root.slotKeys
                Row {
                    id: slotRow
                    required property string modelData
                    readonly property var fill: root.inputs[modelData]
                    readonly property bool isSuspect: root.suspect.indexOf(modelData) >= 0
                    readonly property bool hasValue: fill !== undefined && fill.value !== undefined && fill.value !== null
                    width: body.width
                    spacing: 8
                    SymbolIcon {
                        y: 1
                        name: slotRow.fill === undefined ? "circle" : slotRow.isSuspect ? "circle.lefthalf.filled" : "checkmark.circle.fill"
                        color: slotRow.fill === undefined ? Theme.phTextDisabled : slotRow.isSuspect ? Theme.phWarningText : Theme.phAccent
                        size: 13
                    }
                    Column {
                        width: slotRow.width - 21
                        spacing: 2
                        Row {
                            spacing: 6
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: CanvasText.humanizeKey(slotRow.modelData)
                                font: Theme.app(13, Font.Medium)
                                color: slotRow.fill === undefined ? Theme.phTextSecondary : Theme.phText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: slotRow.hasValue
                                text: visible ? CanvasText.formatValue(slotRow.fill.value) : ""
                                font: Theme.appDigits(12, Font.Medium)
                                color: slotRow.isSuspect ? Theme.phTextSecondary : Theme.phText
                            }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: slotRow.isSuspect
                                width: confirmText.implicitWidth + 10
                                height: confirmText.implicitHeight + 3
                                radius: height / 2
                                color: Theme.alpha(Theme.phWarning, 0.12)
                                Text {
                                    id: confirmText
                                    anchors.centerIn: parent
                                    text: "NEEDS CONFIRM"
                                    font: Theme.tracked(Theme.displayAt(8), 0.4)
                                    color: Theme.phWarningText
                                }
                            }
                        }
                        Text {
                            width: parent.width
                            visible: slotRow.fill !== undefined && CanvasText.present(slotRow.fill.quote)
                            text: visible ? "\u201C" + slotRow.fill.quote + "\u201D" : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.appItalic(11)
                            color: Theme.phTextDisabled
                        }
                    }
                }
            }
            Rectangle {
                objectName: "sayCallout"
                visible: root.say.length > 0 && root.status === "ready"
                width: body.width
                height: visible ? sayRow.implicitHeight + 16 : 0
                radius: 8
                color: Theme.alpha(Theme.phAccent, 0.1)
                Row {
                    id: sayRow
                    x: 8
                    y: 8
                    width: parent.width - 16
                    spacing: 8
                    SymbolIcon {
                        y: 2
                        name: "quote.opening"
                        color: Theme.alpha(Theme.phAccent, 0.8)
                        size: 12
                    }
                    Text {
                        width: sayRow.width - 20
                        text: root.say
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.app(13, Font.DemiBold)
                        color: Theme.phText
                    }
                }
            }
            Text {
                objectName: "sayLine"
                visible: root.say.length > 0 && root.status !== "ready"
                width: body.width
                text: root.say
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.appItalic(12)
                color: Theme.phTextSecondary
            }
        }
    }
}
