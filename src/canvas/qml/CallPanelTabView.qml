import QtQuick
import QtQuick.Controls.Basic
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas

// The in-call panel of the live-coach widget: LiveAssist (the director's
// note, the cue pill and its detail, the nudge or newest insight, and the
// earlier cues), Progression and Q&A, with the Canvas button in the header.
// It changes the live-call state only by marking insights seen and through
// the cue pill's events.
Item {
    id: root

    required property LiveCallState liveCallState
    property string selectedTab: "LiveAssist"
    property var navigateToKeyword: undefined
    readonly property var tabs: ["LiveAssist", "Progression", "Q&A"]

    // The views of the nudge and of the newest insight, from the host. The
    // nudge's value has "id", "text" and "category"; the insight's
    // "insightId", "kind", "text", "statement", "respond" and "openers".
    property Component nudgeView: null
    property Component insightView: null

    // The host's close action; the panel has no close control of its own.
    signal close()
    // The Canvas button: show or hide the live canvas window.
    signal toggleCanvas()

    readonly property var pill: root.liveCallState.activeCuePill
    readonly property bool hasPill: root.pill !== undefined && root.pill !== null
    readonly property var nudge: root.liveCallState.activeNudge
    readonly property bool hasNudge: root.nudge !== undefined && root.nudge !== null
    readonly property var director: root.liveCallState.directorUpdate
    property int revision: 0
    readonly property var latestInsight: root.revision >= 0 ? CanvasText.newestInsight(root.liveCallState) : null
    readonly property var liveKeywords: root.revision >= 0 ? CanvasText.newestKeywords(root.liveCallState) : []
    readonly property var earlierCues: root.revision >= 0 && (root.hasPill || !root.hasPill) ? CanvasText.earlierCues(root.liveCallState) : []
    readonly property string primary: root.hasPill ? "pill" : root.hasNudge ? "nudge"
        : (root.latestInsight !== undefined && root.latestInsight !== null) ? "insight"
        : root.liveCallState.cueHistory.count === 0 ? "waiting" : "none"

    implicitWidth: 460
    implicitHeight: panel.implicitHeight

    // True for the length of a tab switch: the height and the unread dot
    // move with it, other changes of them do not.
    property bool switching: false

    function switchTo(tab) {
        if (tab === root.selectedTab)
            return;
        root.switching = true;
        switchEnd.restart();
        root.selectedTab = tab;
    }
    function selectTab(tab) {
        root.switchTo(tab);
        if (tab === "LiveAssist")
            root.liveCallState.markInsightsSeen();
    }
    function showKeyword(keyword) {
        root.navigateToKeyword = keyword;
        root.switchTo("Q&A");
    }

    Timer {
        id: switchEnd
        interval: Math.max(1, CanvasMotion.tabDuration)
        onTriggered: root.switching = false
    }

    // The newest-first lists the panel reads, not their sources: a handler
    // in QML runs before the C++ connections of the same signal, so on a
    // source's signal these lists have not caught up yet.
    Connections {
        target: root.liveCallState.latestInsightsNewestFirst
        function onRowsInserted() { root.revision += 1; }
        function onRowsRemoved() { root.revision += 1; }
        function onRowsMoved() { root.revision += 1; }
        function onDataChanged() { root.revision += 1; }
        function onModelReset() { root.revision += 1; }
    }
    Connections {
        target: root.liveCallState.guidanceNewestFirst
        function onRowsInserted() { root.revision += 1; }
        function onRowsRemoved() { root.revision += 1; }
        function onRowsMoved() { root.revision += 1; }
        function onDataChanged() { root.revision += 1; }
        function onModelReset() { root.revision += 1; }
    }
    Connections {
        target: root.liveCallState.cueHistory
        function onRowsInserted() { root.revision += 1; }
        function onModelReset() { root.revision += 1; }
    }
    Connections {
        target: root.liveCallState
        function onActiveCuePillChanged() { root.revision += 1; }
    }

    Column {
        id: panel
        width: root.width

        Item {
            width: panel.width
            height: header.implicitHeight + 16
            Row {
                id: header
                x: 20
                y: 16
                spacing: 18
                Repeater {
                    model: root.tabs
                    MouseArea {
                        id: tabButton
                        required property string modelData
                        readonly property bool selected: root.selectedTab === modelData
                        objectName: "tab-" + modelData
                        width: tabColumn.implicitWidth
                        height: tabColumn.implicitHeight
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.selectTab(modelData)
                        Column {
                            id: tabColumn
                            spacing: 8
                            Row {
                                spacing: 5
                                Text {
                                    text: tabButton.modelData
                                    font: Theme.app(16, tabButton.selected ? Font.Bold : Font.Normal)
                                    color: tabButton.selected ? Theme.phShellBright : Theme.phShellDim
                                }
                                Rectangle {
                                    objectName: "unreadDot"
                                    readonly property bool shows: tabButton.modelData === "LiveAssist" && !tabButton.selected
                                        && (root.liveCallState.haveLatestGuidance || root.liveCallState.haveLatestObjection)
                                    anchors.verticalCenter: parent.verticalCenter
                                    // Comes and goes with a tab switch by growing from its
                                    // centre and fading.
                                    opacity: shows ? 1 : 0
                                    scale: shows ? 1 : 0.00001
                                    visible: opacity > 0
                                    Behavior on opacity {
                                        enabled: root.switching
                                        TabSwitchAnimation {}
                                    }
                                    Behavior on scale {
                                        enabled: root.switching
                                        TabSwitchAnimation {}
                                    }
                                    width: 7
                                    height: 7
                                    radius: 3.5
                                    color: Theme.phAccent
                                }
                            }
                            Rectangle {
                                width: parent.width
                                height: 2
                                color: tabButton.selected ? Theme.phShellBright : "transparent"
                                Behavior on color {
                                    enabled: root.switching
                                    ColorAnimation {
                                        duration: CanvasMotion.tabDuration
                                        easing.type: Easing.BezierSpline
                                        easing.bezierCurve: CanvasMotion.easeInOut
                                    }
                                }
                            }
                        }
                    }
                }
            }
            PHPlainButton {
                id: canvasButton
                objectName: "canvasButton"
                anchors.right: parent.right
                anchors.rightMargin: 20
                y: 16
                width: canvasRow.implicitWidth + 20
                height: canvasRow.implicitHeight + 10
                accessibleName: qsTr("Canvas")
                onClicked: root.toggleCanvas()
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Theme.alpha(Theme.phAccent, 0.16)
                }
                Row {
                    id: canvasRow
                    anchors.centerIn: parent
                    spacing: 5
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "rectangle.3.group"
                        color: Theme.phAccent
                        size: 13
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Canvas")
                        font: Theme.app(13, Font.Medium)
                        color: Theme.phAccent
                    }
                }
                ToolTipText {
                    shown: canvasButton.containsMouse
                    text: qsTr("Open the Live Canvas (Ctrl+Shift+C)")
                }
            }
        }

        Rectangle {
            width: panel.width
            height: 1
            color: Theme.phHair
        }

        // The chosen tab's page. On a switch the new page fades in over the
        // old one as that fades out, and the height follows.
        Item {
            id: pages
            width: panel.width
            height: root.selectedTab === "LiveAssist" ? liveAssistPage.height
                : root.selectedTab === "Progression" ? progressionPage.height : qaPage.height
            Behavior on height {
                enabled: root.switching
                TabSwitchAnimation {}
            }

            // ---- LiveAssist
            ScrollView {
                id: liveAssistPage
                objectName: "liveAssistTab"
                readonly property bool chosen: root.selectedTab === "LiveAssist"
                opacity: chosen ? 1 : 0
                visible: opacity > 0
                enabled: chosen
                width: panel.width
                height: Math.min(400, liveAssist.implicitHeight)
                contentWidth: availableWidth
                Behavior on opacity {
                    TabSwitchAnimation {}
                }

                Item {
                    width: panel.width
                    implicitHeight: liveAssist.implicitHeight

                    MouseArea {
                        // Behind the column while the pill is open: a click elsewhere closes it.
                        objectName: "collapseLayer"
                        anchors.fill: parent
                        enabled: root.hasPill && root.pill.expanded === true
                        onClicked: root.liveCallState.collapseCuePill()
                    }

                    Column {
                        id: liveAssist
                        x: 16
                        width: panel.width - 32
                        topPadding: 16
                        bottomPadding: 16
                        spacing: 16

                        DirectorCanvasView {
                            visible: root.director !== undefined && root.director !== null
                            width: liveAssist.width
                            update: root.director ?? ({})
                            expanded: true
                        }

                        // The pill and, while it is open, its detail card come and
                        // go with the cue views' transition; a new cue replaces
                        // the old one the same way.
                        CueTransition {
                            objectName: "pillArea"
                            width: liveAssist.width
                            value: root.primary === "pill" ? root.pill : null
                            // A cue is its id; a cue without one, each showing of it.
                            keyOf: pill => pill.frame && pill.frame.id ? "id:" + pill.frame.id : "shown:" + pill.shownAt
                            focus: root.primary === "pill"
                            Keys.onEscapePressed: root.liveCallState.collapseCuePill()
                            delegate: Column {
                                id: pillBlock
                                property var value
                                spacing: 10
                                CuePillView {
                                    objectName: "cuePill"
                                    width: pillBlock.width
                                    pillState: pillBlock.value ?? ({})
                                    onTap: root.liveCallState.tapCuePill()
                                    onDismiss: root.liveCallState.dismissCuePill()
                                }
                                CueTransition {
                                    objectName: "detailArea"
                                    width: pillBlock.width
                                    value: pillBlock.value && pillBlock.value.expanded === true ? pillBlock.value : null
                                    delegate: CueDetailCard {
                                        id: detail
                                        property var value
                                        objectName: "cueDetail"
                                        pillState: detail.value ?? ({})
                                        onFeedback: up => root.liveCallState.voteCuePill(up)
                                        onDismiss: root.liveCallState.dismissCuePill()
                                    }
                                }
                            }
                        }

                        // The nudge and the newest insight fade in and out, a new one
                        // replacing the one before. The host gives their views
                        // (the widget's nudge pill and insight card); each root
                        // declares `property var value`.
                        CueTransition {
                            objectName: "nudgeArea"
                            width: liveAssist.width
                            shift: 0
                            value: root.primary === "nudge" ? root.nudge : null
                            keyOf: nudge => nudge.id
                            delegate: root.nudgeView
                        }

                        CueTransition {
                            objectName: "insightArea"
                            width: liveAssist.width
                            shift: 0
                            value: root.primary === "insight" ? root.latestInsight : null
                            keyOf: insight => insight.insightId
                            delegate: root.insightView
                        }

                        Column {
                            objectName: "waiting"
                            visible: root.primary === "waiting"
                            width: liveAssist.width
                            spacing: 10
                            SymbolIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: "waveform"
                                color: Theme.phShellDim
                                size: 32
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: qsTr("Listening for guidance...")
                                font: Theme.app(13)
                                color: Theme.phShellDim
                            }
                        }

                        CueHistoryList {
                            objectName: "cueHistory"
                            width: liveAssist.width
                            entries: root.earlierCues
                        }
                    }
                }
            }

            // ---- Progression
            ScrollView {
                id: progressionPage
                objectName: "progressionTab"
                readonly property bool chosen: root.selectedTab === "Progression"
                opacity: chosen ? 1 : 0
                visible: opacity > 0
                enabled: chosen
                width: panel.width
                height: Math.min(400, progression.implicitHeight)
                contentWidth: availableWidth
                Behavior on opacity {
                    TabSwitchAnimation {}
                }
                ProgressionTabView {
                    id: progression
                    width: panel.width
                    liveCallState: root.liveCallState
                }
            }

            // ---- Q&A
            Loader {
                id: qaPage
                objectName: "qaTab"
                readonly property bool chosen: root.selectedTab === "Q&A"
                // Made afresh each time the tab is chosen; kept while it fades out.
                active: chosen || opacity > 0
                opacity: chosen ? 1 : 0
                visible: opacity > 0
                enabled: chosen
                width: panel.width
                height: active ? Math.min(400, implicitHeight) : 0
                Behavior on opacity {
                    TabSwitchAnimation {}
                }
                sourceComponent: QATabView {
                    id: qaTab
                    liveCallState: root.liveCallState
                    // Both ways: the tab clears a request it has honoured.
                    onNavigateToKeywordChanged: {
                        if (root.navigateToKeyword !== qaTab.navigateToKeyword)
                            root.navigateToKeyword = qaTab.navigateToKeyword;
                    }
                    Binding {
                        target: qaTab
                        property: "navigateToKeyword"
                        value: root.navigateToKeyword
                    }
                }
            }
        }
    }
}
