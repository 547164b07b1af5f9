import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas

// The live canvas board: everything the live coach has sent about the call
// as cards in masonry columns on a zoomable surface, the newest cue in a
// floating bar above them, an empty state before anything has arrived and
// a zoom bar in the bottom-right corner. It only reads the store; its tiles
// toggle pins and expansions there.
Item {
    id: root

    required property CanvasStore canvas
    property real contentWidth: 1120
    // The committed zoom factor; what is drawn follows it, animated for the
    // zoom bar and the double click.
    property real magnification: 1.0
    property real shownMagnification: root.magnification
    property bool animateZoom: false

    readonly property bool hasCues: root.canvas.cues.count > 0
    readonly property bool isCanvasEmpty: !root.present(root.canvas.precall) && !root.present(root.canvas.director)
        && !root.present(root.canvas.stage) && !root.present(root.canvas.businessCase)
        && !root.present(root.canvas.dealRisk) && !root.present(root.canvas.talkDynamics) && !root.hasCues
    readonly property bool precallGroup: root.present(root.canvas.precall) && !root.canvas.precallEmpty
    readonly property var pack: root.canvas.precall ?? ({})
    // Bumped on every change of the cue cards, so the latest cue is read again.
    property int cueRevision: 0
    readonly property var latestCue: root.cueRevision >= 0 ? CanvasText.latestCue(root.canvas) : null

    function present(value) {
        return value !== undefined && value !== null;
    }
    function has(list) {
        return list !== undefined && list !== null && list.length > 0;
    }
    function setMagnification(value, animated) {
        root.animateZoom = animated;
        root.magnification = CanvasText.clampMagnification(value);
        root.animateZoom = false;
    }
    function zoomOut() {
        root.setMagnification(root.magnification - 0.2, true);
    }
    function zoomIn() {
        root.setMagnification(root.magnification + 0.2, true);
    }
    function resetZoom() {
        root.setMagnification(1.0, true);
    }

    Behavior on shownMagnification {
        enabled: root.animateZoom
        TileToggleAnimation {}
    }

    Connections {
        target: root.canvas.cues
        function onRowsInserted() { root.cueRevision += 1; }
        function onDataChanged() { root.cueRevision += 1; }
        function onRowsRemoved() { root.cueRevision += 1; }
        function onModelReset() {
            // A new call's cue tiles start afresh in the columns.
            masonry.forget(CanvasText.cueTilePrefix());
            root.cueRevision += 1;
        }
    }

    PHGlassBackground {
        anchors.fill: parent
    }

    MagnifiableScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: root.contentWidth
        magnification: root.shownMagnification
        onScaleBy: factor => root.setMagnification(root.magnification * factor, false)
        onMagnify: (value, animated) => {
            // A double click stores 1.0 as it is; pinches arrive clamped.
            root.animateZoom = animated;
            root.magnification = value;
            root.animateZoom = false;
        }

        Item {
            id: content
            width: root.contentWidth
            implicitHeight: root.isCanvasEmpty ? emptyState.implicitHeight : masonry.y + masonry.implicitHeight + 16

            Column {
                id: emptyState
                objectName: "emptyState"
                visible: root.isCanvasEmpty
                width: root.contentWidth
                topPadding: 60
                bottomPadding: 60
                spacing: 8
                SymbolIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "rectangle.3.group"
                    color: Theme.phTextSecondary
                    size: 24
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Canvas is ready")
                    font: Theme.displayAt(14)
                    color: Theme.phText
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Pre-call prep and live cues will tile in here as the call runs.")
                    font: Theme.app(12)
                    color: Theme.phTextSecondary
                }
            }

            MasonryLayout {
                id: masonry
                objectName: "masonry"
                visible: !root.isCanvasEmpty
                x: 16
                y: root.hasCues ? 86 : 16
                width: root.contentWidth - 32
                columnWidth: 340
                spacing: 16
                pinned: root.canvas.pinnedIDs

                Behavior on y {
                    TileToggleAnimation {}
                }

                PinnableTile {
                    id: headerTile
                    objectName: "tile-precall-header"
                    canvas: root.canvas
                    tileId: "precall-header"
                    visible: root.present(root.canvas.precall)
                    PreCallHeaderTile {
                        width: headerTile.width
                        pack: root.pack
                        packEmpty: root.canvas.precallEmpty
                    }
                }
                PinnableTile {
                    id: planTile
                    objectName: "tile-precall-callplan"
                    canvas: root.canvas
                    tileId: "precall-callplan"
                    visible: root.precallGroup && root.present(root.pack.call_plan)
                    CallPlanTile {
                        width: planTile.width
                        plan: root.pack.call_plan ?? ({})
                        expanded: planTile.expanded
                    }
                }
                PinnableTile {
                    id: painsTile
                    objectName: "tile-precall-pains"
                    canvas: root.canvas
                    tileId: "precall-pains"
                    visible: root.precallGroup && root.has(root.pack.icp_probable_pains)
                    PreCallPainsTile {
                        width: painsTile.width
                        pains: root.pack.icp_probable_pains ?? []
                        expanded: painsTile.expanded
                    }
                }
                PinnableTile {
                    id: likelyTile
                    objectName: "tile-precall-likelyq"
                    canvas: root.canvas
                    tileId: "precall-likelyq"
                    visible: root.precallGroup && root.has(root.pack.likely_questions)
                    LikelyQuestionsTile {
                        width: likelyTile.width
                        items: root.pack.likely_questions ?? []
                        expanded: likelyTile.expanded
                    }
                }
                PinnableTile {
                    id: battleTile
                    objectName: "tile-precall-battlecard"
                    canvas: root.canvas
                    tileId: "precall-battlecard"
                    readonly property var card: root.pack.battlecard ?? ({})
                    visible: root.precallGroup && root.present(root.pack.battlecard)
                        && (root.has(card.competitors) || root.has(card.differentiators) || root.has(card.proof_points))
                    BattlecardTile {
                        width: battleTile.width
                        card: battleTile.card
                        expanded: battleTile.expanded
                    }
                }
                PinnableTile {
                    id: technicalTile
                    objectName: "tile-precall-technical"
                    canvas: root.canvas
                    tileId: "precall-technical"
                    visible: root.precallGroup && root.has(root.pack.technical_questions)
                    TechnicalQuestionsTile {
                        width: technicalTile.width
                        items: root.pack.technical_questions ?? []
                        expanded: technicalTile.expanded
                    }
                }
                PinnableTile {
                    id: committeeTile
                    objectName: "tile-precall-committee"
                    canvas: root.canvas
                    tileId: "precall-committee"
                    readonly property var committee: root.pack.buying_committee ?? ({})
                    visible: root.precallGroup && root.present(root.pack.buying_committee)
                        && (root.has(committee.prospect_side) || root.has(committee.seller_side))
                    BuyingCommitteeTile {
                        width: committeeTile.width
                        committee: committeeTile.committee
                        expanded: committeeTile.expanded
                    }
                }
                PinnableTile {
                    id: directorTile
                    objectName: "tile-director"
                    canvas: root.canvas
                    tileId: "director"
                    visible: root.present(root.canvas.director)
                    DirectorCanvasView {
                        width: directorTile.width
                        update: root.canvas.director ?? ({})
                        expanded: directorTile.expanded
                    }
                }
                PinnableTile {
                    id: businessTile
                    objectName: "tile-business_case"
                    canvas: root.canvas
                    tileId: "business_case"
                    visible: root.present(root.canvas.businessCase)
                    BusinessCaseCard {
                        width: businessTile.width
                        update: root.canvas.businessCase ?? ({})
                        expanded: businessTile.expanded
                    }
                }
                PinnableTile {
                    id: riskTile
                    objectName: "tile-deal_risk"
                    canvas: root.canvas
                    tileId: "deal_risk"
                    visible: root.present(root.canvas.dealRisk) && root.canvas.dealRisk.status !== "suppressed"
                    DealRiskCard {
                        width: riskTile.width
                        update: root.canvas.dealRisk ?? ({})
                        expanded: riskTile.expanded
                    }
                }
                PinnableTile {
                    id: talkTile
                    objectName: "tile-talk_dynamics"
                    canvas: root.canvas
                    tileId: "talk_dynamics"
                    visible: root.present(root.canvas.talkDynamics)
                    TalkDynamicsCard {
                        width: talkTile.width
                        update: root.canvas.talkDynamics ?? ({})
                        expanded: talkTile.expanded
                    }
                }
                Repeater {
                    // Its cards are the masonry's children; the repeater itself
                    // takes no place.
                    visible: false
                    model: root.canvas.cues
                    PinnableTile {
                        id: cueTile
                        required property var model
                        objectName: "tile-" + model.tileId
                        canvas: root.canvas
                        tileId: model.tileId
                        CanvasCueCard {
                            width: cueTile.width
                            expanded: cueTile.expanded
                            frame: ({
                                    id: cueTile.model.cueId,
                                    cue_type: cueTile.model.cueType,
                                    pill: cueTile.model.pill,
                                    detail: cueTile.model.detail,
                                    evidence: cueTile.model.evidence,
                                    severity: cueTile.model.severity,
                                    text: cueTile.model.text
                                })
                        }
                    }
                }
                PinnableTile {
                    id: stageTile
                    objectName: "tile-stage"
                    canvas: root.canvas
                    tileId: "stage"
                    visible: root.present(root.canvas.stage)
                    CanvasStageCard {
                        width: stageTile.width
                        stage: root.canvas.stage ?? ({})
                        expanded: stageTile.expanded
                    }
                }
            }
        }
    }

    LatestCueBar {
        id: latestBar
        objectName: "latestCueBar"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width - 32)
        y: root.hasCues ? 10 : -height
        opacity: root.hasCues ? 1 : 0
        visible: opacity > 0
        frame: root.latestCue ?? ({})
        Behavior on y {
            TileToggleAnimation {}
        }
        Behavior on opacity {
            TileToggleAnimation {}
        }
    }

    Rectangle {
        id: zoomBar
        objectName: "zoomBar"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        width: zoomRow.implicitWidth + 12
        height: zoomRow.implicitHeight + 8
        radius: height / 2
        color: Theme.alpha(Theme.phCard, 0.92)
        border.width: 1
        border.color: Theme.phBorder

        Row {
            id: zoomRow
            anchors.centerIn: parent
            spacing: 2
            PHPlainButton {
                objectName: "zoomOut"
                width: 22
                height: 22
                accessibleName: "Zoom out"
                onClicked: root.zoomOut()
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "minus"
                    color: Theme.phText
                    size: 12
                }
            }
            MouseArea {
                objectName: "zoomPercent"
                width: 42
                height: 22
                onClicked: root.resetZoom()
                Text {
                    objectName: "zoomPercentText"
                    anchors.centerIn: parent
                    text: CanvasText.zoomPercent(root.magnification)
                    font: Theme.appDigits(11, Font.Medium)
                    color: Theme.phTextSecondary
                }
            }
            PHPlainButton {
                objectName: "zoomIn"
                width: 22
                height: 22
                accessibleName: "Zoom in"
                onClicked: root.zoomIn()
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "plus"
                    color: Theme.phText
                    size: 12
                }
            }
        }
    }
}
