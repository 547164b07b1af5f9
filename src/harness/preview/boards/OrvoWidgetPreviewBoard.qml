import QtQuick
import Parleyhound.Design
import Parleyhound.Preview
import Parleyhound.RecorderUI

// The recorder widget's faces in sixteen rows over two columns, each the
// widget's real view in a forced state over constant data. Nothing here talks
// to the recorder: every action the views offer goes nowhere.
Item {
    id: board

    readonly property var summaries: RecorderBoardData.summaries

    implicitWidth: 1120
    implicitHeight: 1620

    Item {
        objectName: "boardFrame"
        anchors.centerIn: parent
        width: 1120
        height: 1620

        BoardBackdrop {
            anchors.fill: parent
        }

        Row {
            x: 40
            y: 40
            spacing: 40

            Column {
                objectName: "leftColumn"
                spacing: 24

                OrvoBoardRow {
                    objectName: "row1"
                    caption: "1 · Collapsed shield (rest)"
                    OrvoShieldRest {}
                }
                OrvoBoardRow {
                    objectName: "row2"
                    caption: "2 · Recording — retracted (shield + waveform + REC + stop-square)"
                    OrvoShieldRecording {
                        objectName: "shieldRecording"
                        elapsed: SampleLevelsData.elapsed
                        level: RecorderBoardData.level
                        paused: false
                        awaitingSpeech: false
                    }
                }
                OrvoBoardRow {
                    objectName: "row2b"
                    caption: "2b · Waiting for the call — capture open, nothing recorded yet"
                    OrvoShieldRecording {
                        objectName: "shieldWaiting"
                        elapsed: SampleLevelsData.elapsed
                        level: RecorderBoardData.level
                        paused: false
                        awaitingSpeech: true
                    }
                }
                OrvoBoardRow {
                    objectName: "row3"
                    caption: "3 · Idle bar — rest"
                    OrvoIdleBar {}
                }
                OrvoBoardRow {
                    objectName: "row4"
                    caption: "4 · Meeting detected (armed · consent · confirm · call kind)"
                    OrvoDetectedBar {
                        objectName: "detectedExternal"
                        app: "Zoom"
                        isInternal: false
                        callKindUncertain: false
                    }
                }
                OrvoBoardRow {
                    objectName: "row4b"
                    caption: "4b · Meeting detected — marked INTERNAL (the ad-hoc override)"
                    OrvoDetectedBar {
                        objectName: "detectedInternal"
                        app: "Zoom"
                        isInternal: true
                        callKindUncertain: false
                    }
                }
                OrvoBoardRow {
                    objectName: "row7c"
                    caption: "7c · Summary — one action, no \"+N more\""
                    OrvoSummaryCard {
                        objectName: "summaryS2"
                        headline: board.summaries[1].headline
                        actions: board.summaries[1].actions
                        moreCount: board.summaries[1].moreCount
                    }
                }
                OrvoBoardRow {
                    objectName: "row7d"
                    caption: "7d · Summary — an action item too long for the width"
                    OrvoSummaryCard {
                        objectName: "summaryS3"
                        headline: board.summaries[2].headline
                        actions: board.summaries[2].actions
                        moreCount: board.summaries[2].moreCount
                    }
                }
                OrvoBoardRow {
                    objectName: "row7e"
                    caption: "7e · Summary — generation produced nothing (honest empty state)"
                    OrvoSummaryCard {
                        objectName: "summaryS4"
                        headline: board.summaries[3].headline
                        actions: board.summaries[3].actions
                        moreCount: board.summaries[3].moreCount
                    }
                }
            }

            Column {
                objectName: "rightColumn"
                spacing: 24

                OrvoBoardRow {
                    objectName: "row5"
                    caption: "5 · Expanded — recording + signal + talk-ratio + transcript + pause/stop"
                    OrvoWidgetExpanded {
                        objectName: "expandedSample"
                        elapsed: SampleLevelsData.elapsed
                        level: RecorderBoardData.level
                        lines: RecorderBoardData.sampleLines
                        youPct: 42
                        hasTalkSignal: true
                        micDead: false
                        paused: false
                        awaitingSpeech: false
                        isInternal: false
                        callKindUncertain: false
                    }
                }
                OrvoBoardRow {
                    objectName: "row5b"
                    caption: "5b · Expanded — waiting for the call (no clock to run, no lines yet)"
                    OrvoWidgetExpanded {
                        objectName: "expandedWaiting"
                        elapsed: SampleLevelsData.elapsed
                        level: RecorderBoardData.level
                        lines: RecorderBoardData.noLines
                        youPct: 42
                        hasTalkSignal: false
                        micDead: false
                        paused: false
                        awaitingSpeech: true
                        isInternal: false
                        callKindUncertain: false
                    }
                }
                OrvoBoardRow {
                    objectName: "row6"
                    caption: "6 · Processing (post-stop)"
                    OrvoProcessingBar {}
                }
                OrvoBoardRow {
                    objectName: "row7"
                    caption: "7 · Summary (the transient card — headline + top 2 + \"+N more\")"
                    OrvoSummaryCard {
                        objectName: "summaryS1"
                        headline: board.summaries[0].headline
                        actions: board.summaries[0].actions
                        moreCount: board.summaries[0].moreCount
                    }
                }
                Row {
                    spacing: 20

                    OrvoBoardRow {
                        objectName: "row8"
                        caption: "8 · Error"
                        OrvoErrorBar {
                            message: RecorderBoardData.errorMessage
                        }
                    }
                    OrvoBoardRow {
                        objectName: "row9"
                        caption: "9 · Screen-share hidden"
                        OrvoShareHidden {
                            objectName: "shareHidden"
                            elapsed: SampleLevelsData.elapsed
                            awaitingSpeech: false
                        }
                    }
                }
                OrvoBoardRow {
                    objectName: "row9b"
                    caption: "9b · Screen-share hidden, waiting for the call"
                    OrvoShareHidden {
                        objectName: "shareWaiting"
                        elapsed: SampleLevelsData.elapsed
                        awaitingSpeech: true
                    }
                }
            }
        }
    }
}
