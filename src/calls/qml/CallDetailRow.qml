import QtQuick
import QtQuick.Controls
import Parleyhound.Calls
import Parleyhound.Design

// One row of a backend call's detail, drawn by its kind: the loading line, a
// section, the transcript label, a transcript line, a guidance card, or the
// row under the transcript.
Loader {
    id: row

    required property BackendCallDetail detail
    required property string key
    required property string kind
    required property string title
    required property string text
    required property var items
    required property string speaker
    required property bool startsTurn
    required property bool isUser
    required property bool highlighted
    required property int index

    objectName: "detailRow:" + key
    sourceComponent: {
        switch (kind) {
        case "loading": return loadingRow
        case "commitments": return commitmentsCard
        case "section": return markedSection
        case "questions": return questionsSection
        case "covered": return coveredSection
        case "followUp": return followUpSection
        case "transcriptLabel": return transcriptLabel
        case "line": return lineRow
        case "guidance": return guidanceCard
        case "more": return moreRow
        case "transcriptFailed": return failedRow
        case "partsFailed": return partsFailedRow
        default: return noteRow
        }
    }

    Component {
        id: loadingRow
        Row {
            spacing: 8
            Spinner {
                size: 12
            }
            Text {
                text: row.text
                font: Theme.app(11)
                color: Theme.phShellDim
            }
        }
    }

    Component {
        id: commitmentsCard
        CallDetailCard {
            width: row.width
            title: row.title
            icon: "hand.raised"
            Text {
                visible: row.items.length === 0
                width: parent.width
                wrapMode: Text.Wrap
                text: row.text
                font: Theme.app(12)
                color: Theme.phShellDim
            }
            Column {
                width: parent.width
                spacing: 14
                Repeater {
                    model: row.items
                    delegate: Column {
                        id: group
                        required property var modelData
                        width: parent.width
                        spacing: 10
                        Text {
                            text: group.modelData.title
                            font: Theme.tracked(Theme.app(10), 0.8)
                            color: Theme.phShellLabel
                        }
                        Repeater {
                            model: group.modelData.entries
                            delegate: Column {
                                id: entry
                                required property var modelData
                                width: group.width
                                spacing: 3
                                CallDetailStep {
                                    width: parent.width
                                    text: entry.modelData.text
                                    owner: entry.modelData.owner
                                }
                                TextEdit {
                                    visible: entry.modelData.quote.length > 0
                                    x: 16
                                    width: parent.width - 16
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.Wrap
                                    text: entry.modelData.quote
                                    font: Theme.appItalic(11)
                                    color: Theme.phShellDim
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: markedSection
        CallDetailSection {
            width: row.width
            title: row.title
            TextEdit {
                objectName: "whatMatteredText"
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.RichText
                text: row.text
                font: Theme.app(12)
                color: Theme.phShellBright
            }
        }
    }

    component ItemHeader: Row {
        property var entry
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.entry.label
            font: Theme.app(12)
            color: Theme.phShellBright
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.entry.status
            font: Theme.app(10)
            color: Theme.phShellDim
        }
    }

    Component {
        id: questionsSection
        CallDetailSection {
            width: row.width
            title: row.title
            Column {
                width: parent.width
                spacing: 12
                Repeater {
                    model: row.items
                    delegate: Column {
                        id: question
                        required property var modelData
                        width: parent.width
                        spacing: 3
                        ItemHeader {
                            entry: question.modelData
                        }
                        TextEdit {
                            width: parent.width
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            text: question.modelData.nextQuestion
                            font: Theme.appItalic(12)
                            color: Theme.phShellBody
                        }
                    }
                }
            }
        }
    }

    Component {
        id: coveredSection
        CallDetailSection {
            width: row.width
            title: row.title
            Column {
                width: parent.width
                spacing: 12
                Repeater {
                    model: row.items
                    delegate: Column {
                        id: covered
                        required property var modelData
                        width: parent.width
                        spacing: 5
                        ItemHeader {
                            entry: covered.modelData
                        }
                        Repeater {
                            model: covered.modelData.insights
                            delegate: PHPlainButton {
                                id: insight
                                required property var modelData
                                readonly property bool canJump: modelData.target !== undefined && modelData.target !== null
                                objectName: "insight:" + (canJump ? modelData.target : modelData.summary)
                                width: covered.width
                                height: insightColumn.implicitHeight
                                enabled: canJump
                                accessibleName: modelData.summary
                                onClicked: row.detail.jumpToTranscriptMoment(modelData.target)
                                Column {
                                    id: insightColumn
                                    width: parent.width
                                    spacing: 4
                                    Item {
                                        width: parent.width
                                        height: summaryText.implicitHeight
                                        Rectangle {
                                            y: 6
                                            width: 3
                                            height: 3
                                            radius: 1.5
                                            color: Theme.phShellBright
                                        }
                                        Text {
                                            id: summaryText
                                            x: 11
                                            width: parent.width - 11 - (jump.visible ? 18 : 0)
                                            wrapMode: Text.Wrap
                                            text: insight.modelData.summary
                                            font: Theme.app(12)
                                            color: Theme.phShellBright
                                        }
                                        SymbolIcon {
                                            id: jump
                                            anchors.right: parent.right
                                            y: 3
                                            visible: insight.canJump
                                            name: "arrow.turn.down.right"
                                            size: 10
                                            color: Theme.phShellChevron
                                            ToolTip.visible: insight.containsMouse && visible
                                            ToolTip.text: qsTr("Jump to this moment in the transcript")
                                        }
                                    }
                                    Text {
                                        visible: insight.modelData.respond.length > 0
                                        x: 11
                                        width: parent.width - 11
                                        wrapMode: Text.Wrap
                                        text: insight.modelData.respond
                                        font: Theme.appItalic(12)
                                        color: Theme.phShellBody
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: followUpSection
        CallDetailSection {
            width: row.width
            title: row.title
            Column {
                width: parent.width
                spacing: 10
                TextEdit {
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: row.text
                    font: Theme.app(12)
                    color: Theme.phShellBody
                }
                PHPlainButton {
                    objectName: "copyDraft"
                    width: draftRow.implicitWidth
                    height: draftRow.implicitHeight
                    accessibleName: qsTr("Copy draft")
                    onClicked: row.detail.copy("followUp")
                    Row {
                        id: draftRow
                        spacing: 5
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "doc.on.doc"
                            size: 10
                            color: Theme.phShellBright
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Copy draft")
                            font: Theme.app(11)
                            color: Theme.phShellBright
                        }
                    }
                }
            }
        }
    }

    Component {
        id: transcriptLabel
        CallDetailSectionLabel {
            width: row.width
            text: row.title
        }
    }

    Component {
        id: lineRow
        Column {
            width: row.width
            spacing: 4
            topPadding: row.startsTurn && row.index > 0 ? 8 : 0
            Text {
                visible: row.startsTurn
                text: row.speaker
                font: Theme.app(11, Font.DemiBold)
                color: row.isUser ? Theme.phShellBright : Theme.phShellBody
            }
            TextEdit {
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: row.text
                font: Theme.app(13)
                color: Theme.phShellBright
            }
        }
    }

    Component {
        id: guidanceCard
        Item {
            objectName: "guidanceCard"
            width: row.width
            height: cardColumn.implicitHeight + 24 + 16
            Rectangle {
                y: 8
                width: parent.width
                height: parent.height - 16
                radius: 8
                color: Theme.phShellContent
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Theme.alpha(Theme.phAccent, row.highlighted ? 0.2 : 0.12)
                    border.width: 1
                    border.color: Theme.alpha(Theme.phAccent, row.highlighted ? 1 : 0.5)
                    Behavior on color {
                        ColorAnimation {
                            duration: 300
                            easing.type: Easing.InOutQuad
                        }
                    }
                }
                Rectangle {
                    width: 3
                    height: parent.height
                    radius: 1.5
                    color: Theme.phAccent
                }
                Column {
                    id: cardColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6
                    Text {
                        text: row.title
                        font: Theme.tracked(Theme.app(11), 1)
                        color: Theme.phShellBright
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: row.text
                        font: Theme.app(12)
                        color: Theme.phShellBody
                    }
                }
            }
        }
    }

    Component {
        id: moreRow
        Item {
            width: row.width
            height: 36
            Spinner {
                anchors.centerIn: parent
                scale: 0.7
            }
        }
    }

    Component {
        id: failedRow
        Row {
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.text
                font: Theme.app(12)
                color: Theme.phShellDim
            }
            PHPlainButton {
                objectName: "transcriptRetry"
                width: retryText.implicitWidth
                height: 20
                accessibleName: qsTr("Try again")
                onClicked: row.detail.retryTranscript()
                Text {
                    id: retryText
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Try again")
                    font: Theme.app(12, Font.DemiBold)
                    color: Theme.phShellBright
                }
            }
        }
    }

    Component {
        id: partsFailedRow
        LoadFailureView {
            objectName: "detailPartsFailed"
            width: row.width
            compact: true
            title: row.title
            message: row.text
            onRetry: row.detail.reload()
        }
    }

    Component {
        id: noteRow
        Text {
            width: row.width
            wrapMode: Text.Wrap
            text: row.text
            font: Theme.app(12)
            color: Theme.phShellDim
        }
    }
}
