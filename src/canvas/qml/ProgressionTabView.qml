import QtQuick
import QtQuick.Controls.Basic
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas

// Where the call stands: the stage frame (times, budget, checklist, open
// questions, captured signals) when the coach sends one, else the stage the
// insights named with its terms' accordions, else a waiting placeholder.
Item {
    id: root

    required property LiveCallState liveCallState
    property var expandedTermId: undefined
    property var expandedChecklistTerm: undefined

    readonly property var stage: root.liveCallState.stageUpdate
    readonly property bool hasStage: root.stage !== undefined && root.stage !== null
    readonly property var stageOnlyTitle: root.hasStage ? null : CanvasText.parsedStageTitle(root.liveCallState.currentCallStage)
    readonly property string face: root.hasStage ? "stage" : (root.stageOnlyTitle !== undefined && root.stageOnlyTitle !== null) ? "stageOnly" : "waiting"
    // Bumped when the guidance or the stage changes, so the groups are read again.
    property int coverageRevision: 0
    readonly property var groups: root.coverageRevision >= 0 && root.face === "stageOnly" ? CanvasText.stageCoverage(root.liveCallState) : []
    readonly property string groupKeys: root.groups.map(g => g.term).join(",")

    implicitWidth: 420
    // The column sits 20 below the top: its whole height counts.
    implicitHeight: column.y + column.implicitHeight

    function openLastGroupUnlessListed() {
        const keys = root.groups.map(g => g.term);
        if (keys.length === 0)
            return;
        if (root.expandedTermId !== undefined && root.expandedTermId !== null && keys.indexOf(root.expandedTermId) >= 0)
            return;
        root.expandedTermId = keys[keys.length - 1];
    }

    onGroupKeysChanged: root.openLastGroupUnlessListed()
    Component.onCompleted: {
        if ((root.expandedTermId === undefined || root.expandedTermId === null) && root.groups.length > 0)
            root.expandedTermId = root.groups[root.groups.length - 1].term;
    }

    Connections {
        target: root.liveCallState.guidance
        function onRowsInserted() { root.coverageRevision += 1; }
        function onRowsRemoved() { root.coverageRevision += 1; }
        function onDataChanged() { root.coverageRevision += 1; }
        function onModelReset() { root.coverageRevision += 1; }
    }
    Connections {
        target: root.liveCallState
        function onCurrentCallStageChanged() { root.coverageRevision += 1; }
    }

    component Header: Rectangle {
        id: header
        default property alias rows: headerColumn.data
        width: parent ? parent.width : 0
        height: headerColumn.implicitHeight + 24
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.alpha(Theme.phAccent, 0.06) }
            GradientStop { position: 1; color: Theme.alpha(Theme.phAccent, 0.03) }
        }
        Column {
            id: headerColumn
            x: 16
            y: 12
            width: header.width - 32
            spacing: 4
        }
    }

    Column {
        id: column
        x: 16
        y: 20
        width: root.width - 32
        bottomPadding: 16

        // ---- The stage frame
        Column {
            objectName: "stageFace"
            visible: root.face === "stage"
            width: column.width

            Header {
                Item {
                    width: parent.width
                    height: stageTitle.implicitHeight
                    Row {
                        spacing: 8
                        Text {
                            id: stageTitle
                            objectName: "progressionStageTitle"
                            text: root.hasStage ? CanvasText.stageTitle(root.stage.stage ?? "") : ""
                            textFormat: Text.PlainText
                            font: Theme.app(18)
                            color: Theme.phShellBright
                        }
                        Text {
                            objectName: "inStage"
                            anchors.baseline: stageTitle.baseline
                            visible: root.hasStage && root.stage.elapsed_in_stage_sec !== undefined && root.stage.elapsed_in_stage_sec !== null
                            text: visible ? "in stage " + CanvasText.clockText(root.stage.elapsed_in_stage_sec) : ""
                            font: Theme.appDigits(11)
                            color: Theme.phShellDim
                        }
                    }
                    Rectangle {
                        objectName: "pressureDot"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: CanvasText.pressureDotColor(root.hasStage ? root.stage.time_budget_pressure : undefined)
                    }
                }
                Row {
                    spacing: 4
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "timer"
                        color: Theme.phShellDim
                        size: 11
                    }
                    Text {
                        objectName: "totalTime"
                        text: root.hasStage ? CanvasText.totalTimeText(root.stage.total_elapsed_sec, root.stage.total_budget_sec) : ""
                        font: Theme.appDigits(11)
                        color: Theme.phShellDim
                    }
                }
            }

            ProgressionSection {
                objectName: "checklistSection"
                width: column.width
                heading: "Checklist"
                visible: root.hasStage && (root.stage.checklist ?? []).length > 0
                Repeater {
                    model: root.hasStage ? (root.stage.checklist ?? []) : []
                    Column {
                        id: entry
                        required property var modelData
                        readonly property bool hasEvidence: CanvasText.present(modelData.evidence)
                        readonly property bool unfolded: root.expandedChecklistTerm === modelData.term
                        readonly property string question: modelData.status === "covered" ? "" : String(modelData.next_question ?? "").trim()
                        readonly property string strength: String(modelData.strength_label ?? "").trim()
                        readonly property string evidence: String(modelData.evidence ?? "").trim()
                        width: column.width
                        PHPlainButton {
                            objectName: "checklistRow-" + entry.modelData.term
                            width: entry.width
                            height: entryRow.implicitHeight + 14
                            accessibleName: entryTitle.text
                            onClicked: {
                                if (entry.hasEvidence)
                                    root.expandedChecklistTerm = entry.unfolded ? undefined : entry.modelData.term;
                            }
                            Row {
                                id: entryRow
                                x: 16
                                y: 7
                                width: parent.width - 32
                                spacing: 8
                                Item {
                                    width: 18
                                    height: 16
                                    SymbolIcon {
                                        anchors.centerIn: parent
                                        name: CanvasText.checklistSymbol(entry.modelData.status)
                                        color: CanvasText.progressionStatusColor(entry.modelData.status)
                                        size: 13
                                    }
                                }
                                Column {
                                    width: entryRow.width - 18 - 8 - (chevron.visible ? 20 : 0)
                                    spacing: 3
                                    Text {
                                        id: entryTitle
                                        width: parent.width
                                        text: CanvasText.checklistTitle(entry.modelData.label, entry.modelData.term)
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font: Theme.app(14)
                                        color: Theme.phShellBody
                                    }
                                    Text {
                                        width: parent.width
                                        visible: entry.strength.length > 0
                                        text: entry.strength
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font: Theme.app(11)
                                        color: Theme.phShellDim
                                    }
                                    Row {
                                        visible: entry.question.length > 0
                                        topPadding: 1
                                        spacing: 5
                                        SymbolIcon {
                                            y: 2
                                            name: "arrow.turn.down.right"
                                            color: Theme.phAccent
                                            size: 9
                                        }
                                        Text {
                                            width: entryTitle.width - 14
                                            text: entry.question
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            font: Theme.app(11, Font.Medium)
                                            color: Theme.phShellBody
                                        }
                                    }
                                }
                                SymbolIcon {
                                    id: chevron
                                    visible: entry.hasEvidence
                                    name: entry.unfolded ? "chevron.up" : "chevron.down"
                                    color: Theme.phShellChevron
                                    size: 9
                                }
                            }
                        }
                        Row {
                            // Fades in and out as the row unfolds and folds.
                            opacity: entry.unfolded ? 1 : 0
                            visible: opacity > 0 && entry.evidence.length > 0
                            Behavior on opacity {
                                RowToggleAnimation {}
                            }
                            leftPadding: 42
                            rightPadding: 16
                            bottomPadding: 10
                            spacing: 6
                            Rectangle {
                                width: 2
                                height: evidenceText.height
                                color: Theme.phHair
                            }
                            Text {
                                id: evidenceText
                                width: entry.width - 42 - 16 - 8
                                text: "\u201C" + entry.evidence + "\u201D"
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Theme.appItalic(11)
                                color: Theme.phShellDim
                            }
                        }
                    }
                }
            }

            ProgressionSection {
                objectName: "openQuestionsSection"
                width: column.width
                heading: "Open Questions"
                visible: root.hasStage && (root.stage.open_questions ?? []).length > 0
                Repeater {
                    model: root.hasStage ? (root.stage.open_questions ?? []) : []
                    Item {
                        id: questionRow
                        required property var modelData
                        width: column.width
                        implicitHeight: questionText.implicitHeight + 14
                        SymbolIcon {
                            x: 16
                            y: 9
                            name: "questionmark.circle"
                            color: Theme.phShellDim
                            size: 12
                        }
                        Column {
                            id: questionText
                            x: 36
                            y: 7
                            width: questionRow.width - 36 - 20
                            spacing: 2
                            Text {
                                width: parent.width
                                text: questionRow.modelData.text ?? ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font: Theme.app(13)
                                color: Theme.phShellBody
                            }
                            Text {
                                objectName: "askedTurnsAgo"
                                visible: questionRow.modelData.asked_turns_ago !== undefined && questionRow.modelData.asked_turns_ago !== null
                                text: visible ? CanvasText.turnsAgoText(questionRow.modelData.asked_turns_ago) : ""
                                font: Theme.app(11)
                                color: Theme.phShellDim
                            }
                        }
                    }
                }
            }

            ProgressionSection {
                objectName: "capturedSection"
                width: column.width
                heading: "Captured"
                headingBottom: 6
                visible: root.hasStage && (root.stage.captured_signals ?? []).length > 0
                Flickable {
                    width: column.width
                    height: chips.implicitHeight
                    contentWidth: chips.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Row {
                        id: chips
                        leftPadding: 16
                        rightPadding: 16
                        bottomPadding: 10
                        spacing: 6
                        Repeater {
                            model: root.hasStage ? (root.stage.captured_signals ?? []) : []
                            CapturedSignalPillView {
                                required property var modelData
                                signal: modelData
                            }
                        }
                    }
                }
            }
        }

        // ---- The stage the insights named
        Column {
            objectName: "stageOnlyFace"
            visible: root.face === "stageOnly"
            width: column.width
            Header {
                Text {
                    text: root.stageOnlyTitle ?? ""
                    textFormat: Text.PlainText
                    font: Theme.app(18)
                    color: Theme.phShellBright
                }
            }
            Rectangle {
                visible: root.groups.length === 0
                width: column.width
                height: listening.implicitHeight + 32
                color: Theme.phShellCardAlt
                Row {
                    id: listening
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "waveform"
                        color: Theme.phShellDim
                        size: 16
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Listening for insights..."
                        font: Theme.app(12)
                        color: Theme.phShellDim
                    }
                }
            }
            ProgressionSection {
                visible: root.groups.length > 0
                width: column.width
                Repeater {
                    model: root.groups
                    TermAccordionView {
                        required property var modelData
                        objectName: "term-" + modelData.term
                        width: column.width
                        termGroup: modelData
                        isExpanded: root.expandedTermId === modelData.term
                        onToggle: root.expandedTermId = root.expandedTermId === modelData.term ? undefined : modelData.term
                    }
                }
            }
        }

        // ---- Nothing known yet
        Column {
            objectName: "waitingFace"
            visible: root.face === "waiting"
            width: column.width
            topPadding: 30
            bottomPadding: 30
            spacing: 10
            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "chart.bar.xaxis"
                color: Theme.phShellDim
                size: 32
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Waiting for call progression..."
                font: Theme.app(13)
                color: Theme.phShellDim
            }
        }
    }
}
