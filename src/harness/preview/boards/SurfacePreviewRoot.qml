import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.Canvas
import Parleyhound.RecorderUI
import Parleyhound.Preview

// The default board: the live call's canvas cards and the recorder's summary
// card, each in a fixed state under a caption naming the view and the state,
// one under another in a 460-pt scrolling column. Tapping an earlier cue
// opens it, as the view does; nothing else reacts.
Rectangle {
    id: root

    readonly property SurfacePreviewRootData fixtures: SurfacePreviewRootData {}
    readonly property real cardWidth: root.width - 40

    implicitWidth: 460
    implicitHeight: 3050
    color: Qt.rgba(0.10, 0.09, 0.18, 1)

    component Caption: Text {
        objectName: "boardCaption"
        font.pixelSize: 10
        font.bold: true
        color: Theme.alpha(Theme.phWarning, 0.9)
        textFormat: Text.PlainText
    }

    ScrollView {
        id: scroller

        objectName: "rootBoardScroller"
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Column {
            id: column

            objectName: "rootBoardColumn"
            x: 20
            width: root.cardWidth
            topPadding: 20
            bottomPadding: 20
            spacing: 24

            Caption {
                text: "DirectorCanvasView \u2014 drifting + unasked question"
            }
            DirectorCanvasView {
                objectName: "directorView"
                width: column.width
                update: root.fixtures.director
                expanded: true
            }

            Caption {
                text: "CueHistoryList \u2014 4 earlier cues, one expanded by tap"
            }
            CueHistoryList {
                objectName: "cueHistory"
                width: column.width
                entries: CanvasText.earlierCues(root.fixtures.liveCall)
            }

            Caption {
                text: "OrvoSummaryCard \u2014 TRAVEN synthesis recap (headline + top 2 + \"+N more\")"
            }
            OrvoSummaryCard {
                objectName: "summaryCard"
                headline: root.fixtures.summaryHeadline
                actions: root.fixtures.summaryActions
                moreCount: root.fixtures.summaryMoreCount
                // Dismiss and Open do nothing on the board.
            }

            Caption {
                text: "BusinessCaseCard \u2014 collecting"
            }
            BusinessCaseCard {
                objectName: "businessCaseB1"
                width: column.width
                update: root.fixtures.businessCases[0]
                expanded: true
            }

            Caption {
                text: "BusinessCaseCard \u2014 needs_confirm (suspect slot)"
            }
            BusinessCaseCard {
                objectName: "businessCaseB2"
                width: column.width
                update: root.fixtures.businessCases[1]
                expanded: true
            }

            Caption {
                text: "BusinessCaseCard \u2014 ready (say line prominent)"
            }
            BusinessCaseCard {
                objectName: "businessCaseB3"
                width: column.width
                update: root.fixtures.businessCases[2]
                expanded: true
            }

            Caption {
                text: "DealRiskCard \u2014 unknown (quiet warm-up)"
            }
            DealRiskCard {
                objectName: "dealRiskD1"
                width: column.width
                update: root.fixtures.dealRisks[0]
                expanded: true
            }

            Caption {
                text: "DealRiskCard \u2014 watch"
            }
            DealRiskCard {
                objectName: "dealRiskD2"
                width: column.width
                update: root.fixtures.dealRisks[1]
                expanded: true
            }

            Caption {
                text: "DealRiskCard \u2014 at_risk (calm, badge exclusive)"
            }
            DealRiskCard {
                objectName: "dealRiskD3"
                width: column.width
                update: root.fixtures.dealRisks[2]
                expanded: true
            }

            Caption {
                text: "TalkDynamicsCard \u2014 empty meter (null shares)"
            }
            TalkDynamicsCard {
                objectName: "talkDynamicsT1"
                width: column.width
                update: root.fixtures.talkDynamics[0]
                expanded: true
            }

            Caption {
                text: "TalkDynamicsCard \u2014 active two-horizon meter"
            }
            TalkDynamicsCard {
                objectName: "talkDynamicsT2"
                width: column.width
                update: root.fixtures.talkDynamics[1]
                expanded: true
            }
        }
    }
}
