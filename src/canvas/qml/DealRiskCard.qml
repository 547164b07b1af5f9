import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The running verdict on the deal: its status, the predictors behind it and
// how many gaps are evidenced.
CanvasTile {
    id: root

    property var update: ({})
    readonly property string status: root.update.status ?? "unknown"
    readonly property var predictors: root.update.predictors ?? []
    readonly property int gaps: (root.update.evidenced_gaps ?? []).length

    title: "DEAL RISK"
    systemImage: "scope"
    accent: root.status === "at_risk" ? Theme.phWarning : Theme.phAccent

    compact: Component {
        Row {
            spacing: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                color: CanvasText.dealRiskStatusColor(root.status)
            }
            Text {
                objectName: "dealRiskWord"
                anchors.verticalCenter: parent.verticalCenter
                text: CanvasText.dealRiskStatusWord(root.status)
                font: Theme.app(12, Font.Medium)
                color: Theme.phTextSecondary
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.predictors.length > 0
                spacing: 4
                Repeater {
                    model: root.predictors
                    Rectangle {
                        required property var modelData
                        width: 7
                        height: 7
                        radius: 3.5
                        color: CanvasText.predictorDotColor(modelData.status)
                    }
                }
            }
            Text {
                objectName: "gapCount"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.gaps > 0
                text: CanvasText.gapCountText(root.gaps)
                font: Theme.appDigits(11, Font.Medium)
                color: Theme.phTextSecondary
            }
        }
    }

    content: Component {
        Column {
            id: body
            spacing: 8
            Row {
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.status === "at_risk"
                    width: badgeText.implicitWidth + 12
                    height: badgeText.implicitHeight + 4
                    radius: height / 2
                    color: Theme.alpha(Theme.phWarning, 0.15)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: "AT RISK"
                        font: Theme.tracked(Theme.displayAt(9), 0.4)
                        color: Theme.phWarningText
                    }
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.status !== "at_risk"
                    width: 6
                    height: 6
                    radius: 3
                    color: CanvasText.dealRiskStatusColor(root.status)
                }
                Text {
                    objectName: "dealRiskHeader"
                    anchors.verticalCenter: parent.verticalCenter
                    text: CanvasText.dealRiskHeaderLine(root.status, root.gaps)
                    font: root.status === "at_risk" ? Theme.app(11) : Theme.app(12, Font.Medium)
                    color: Theme.phTextSecondary
                }
            }
            Repeater {
                model: root.status === "unknown" ? [] : root.predictors
                Row {
                    id: predictor
                    required property var modelData
                    width: body.width
                    spacing: 8
                    SymbolIcon {
                        y: 1
                        name: CanvasText.predictorSymbol(predictor.modelData.status)
                        color: CanvasText.predictorSymbolColor(predictor.modelData.status)
                        size: 13
                    }
                    Column {
                        width: predictor.width - 21
                        spacing: 2
                        Text {
                            text: predictor.modelData.label ?? predictor.modelData.key ?? ""
                            textFormat: Text.PlainText
                            font: Theme.app(13, Font.Medium)
                            color: Theme.phText
                        }
                        Text {
                            width: parent.width
                            visible: CanvasText.present(predictor.modelData.evidence)
                            text: visible ? predictor.modelData.evidence : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.app(11)
                            color: Theme.phTextSecondary
                        }
                    }
                }
            }
        }
    }
}
