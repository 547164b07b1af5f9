import QtQuick
import Parleyhound.Design
import Parleyhound.Shell
import Parleyhound.LiveCall
import Parleyhound.AddContext
import Parleyhound.Canvas
import Parleyhound.Widget

// The floating live-coach widget: the recorder's face while its widget is on;
// otherwise, by the model's mode, the meeting-detected card, the preparing
// card or the bar column (bar and close button, meeting panel, session
// banner, panel stack), with the toast over it. Views only: every action is
// a signal that the widget panel hands to the window manager.
Item {
    id: root

    required property WidgetViewModel viewModel
    required property LiveCallState liveCallState
    required property AddContextViewModel addContext
    // The window manager's calendar model (matched event, preparing ids).
    property QtObject calendar: null
    // The meeting detector's current meeting type ("zoom", "teams", ...).
    property string meetingType: "unknown"
    // The meeting cards' values, live from the host: the detector's state,
    // the prediction, the detected app's meeting type, the calendar event the
    // prediction names, whether the calendar is preparing it and whether its
    // preparation has stalled.
    property var meetingState
    property var predictedMeeting
    property var detectedMeetingType
    property var matchedEvent
    property bool isPreparingOptimistically: false
    property bool isPrepStalled: false
    // The on-device recorder's widget takes the face over while it is on.
    property bool recorderWidgetOn: false
    property real closeButtonSize: 24
    property real closeButtonGap: 6
    property bool isHovering: false
    readonly property alias panelStack: stack
    readonly property int mode: viewModel.widgetMode

    // The host's actions.
    signal close()
    signal pillAction()
    signal prepare()
    signal listenTap()
    signal endCall()
    signal pauseToggle()
    signal insightPillTap()
    signal openSettings()
    signal toggleCanvas()
    // The meeting-detected card and the meeting panel's actions.
    signal prepareAndJoin()
    signal joinAnyway()
    signal retryPrep()
    signal startMatchedCall()
    signal startCallNoPrep()

    // The panels under the bar and their order (back to front).
    WidgetPanelStack {
        id: stack
        widget: root.viewModel
        liveCall: root.liveCallState
        addContext: root.addContext
    }

    HoverHandler {
        onHoveredChanged: root.isHovering = hovered
    }

    // The widget moves when its background is dragged.
    MouseArea {
        anchors.fill: face
        onPressed: {
            if (root.Window.window)
                root.Window.window.startSystemMove();
        }
    }

    // ---- The recorder's face: its widget's root, registered by the recorder
    // for the panel slot "recorder", in a column 440 wide at the top left of
    // 480, as tall as the form it shows.
    Item {
        visible: root.recorderWidgetOn
        width: 480
        height: root.recorderWidgetOn ? recorderFace.height : 0
        ScreenHost {
            id: recorderFace
            objectName: "recorderFaceSlot"
            readonly property bool hosting: screenId !== "" && item !== null
            x: 20
            width: Math.max(440, hosting ? item.implicitWidth : 0)
            height: hosting ? item.implicitHeight : 120
            placement: Placement.Panel
            slot: "recorder"
            placeholderName: "Recorder widget"
            placeholderDetail: qsTr("The on-device recorder's widget.")
        }
    }

    // ---- The live-coach face.
    Item {
        id: face
        objectName: "liveCoachFace"
        visible: !root.recorderWidgetOn
        width: root.mode === WidgetViewModel.MeetingDetected || root.mode === WidgetViewModel.Preparing ? 500 : 480
        // None while the recorder shows: the panel's shape follows the drawn face.
        height: root.recorderWidgetOn ? 0 : childrenRect.height

        // The meeting-detected card.
        PHGlassContainer {
            objectName: "meetingDetectedFace"
            visible: root.mode === WidgetViewModel.MeetingDetected
            width: 500
            height: visible ? 200 : 0
            radius: 14
            MeetingDetectedCard {
                objectName: "meetingDetectedCard"
                width: 500
                meetingState: root.meetingState
                predictedMeeting: root.predictedMeeting
                isPreparing: root.viewModel.isPreparing
                onPrepareAndJoin: root.prepareAndJoin()
                onJoinAnyway: root.joinAnyway()
                onClose: root.close()
            }
        }

        // The preparing card.
        PHGlassContainer {
            objectName: "preparingFace"
            visible: root.mode === WidgetViewModel.Preparing
            width: 500
            height: visible ? 160 : 0
            radius: 14
            Column {
                width: 500
                Text {
                    x: 14
                    topPadding: 12
                    text: qsTr("Preparing...")
                    font: Theme.app(13, Font.DemiBold)
                    color: Theme.phShellBright
                }
                PreparingLoader {
                    objectName: "preparingLoader"
                    width: 500
                    steps: MeetingCardRules.standardSteps()
                }
            }
        }

        // The bar column.
        Column {
            id: column
            visible: root.mode === WidgetViewModel.Idle || root.mode === WidgetViewModel.ActiveCall
            width: 480
            spacing: 2

            Row {
                spacing: root.closeButtonGap

                Rectangle {
                    id: barCard
                    objectName: "barCard"
                    width: bar.implicitWidth
                    height: 54
                    radius: 27
                    color: Theme.phShellCard
                    border.width: 1
                    border.color: Theme.phTextDisabled

                    WidgetBar {
                        id: bar
                        objectName: "widgetBar"
                        anchors.centerIn: parent
                        mode: root.viewModel.widgetMode
                        readiness: root.viewModel.readiness
                        rightPillState: root.viewModel.rightPillState
                        micLevel: root.viewModel.micLevel
                        isPaused: root.viewModel.isPaused
                        isContextOpen: root.viewModel.isContextOpen
                        isPanelOpen: root.viewModel.isPanelOpen
                        isInitializing: root.viewModel.isInitializing
                        isCheckingPermissions: root.viewModel.isCheckingPermissions
                        isPreparing: root.viewModel.isPreparing
                        detectedMeetingApp: root.viewModel.detectedMeetingAppName
                        onListenTap: root.listenTap()
                        onPauseToggle: root.pauseToggle()
                        onEndCall: root.endCall()
                        onPillTap: root.insightPillTap()
                        onChevronTap: root.viewModel.isContextOpen = !root.viewModel.isContextOpen
                        onPillAction: root.pillAction()
                        onSettingsTap: root.openSettings()
                    }

                    ShineOverlayView {
                        anchors.fill: parent
                        anchors.margins: 2
                        show: root.viewModel.detectedMeetingAppName !== "" && !root.viewModel.isPreparing
                              && root.mode === WidgetViewModel.Idle
                    }
                }

                // The close button's slot keeps its width, so the bar stays put.
                Item {
                    width: root.closeButtonSize
                    height: 54
                    PHPlainButton {
                        id: closeButton
                        objectName: "widgetCloseButton"
                        anchors.centerIn: parent
                        width: root.closeButtonSize
                        height: root.closeButtonSize
                        accessibleName: qsTr("Close")
                        focusRadius: width / 2
                        visible: opacity > 0
                        opacity: root.isHovering ? 1 : 0
                        scale: root.isHovering ? 1 : 0.7
                        onClicked: root.close()
                        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: Theme.fill
                            border.width: 1
                            border.color: Theme.phHair
                        }
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "xmark"
                            size: 9
                            color: Theme.phShellBright
                        }
                    }
                }
            }

            // The meeting panel of the predicted meeting.
            PHGlassContainer {
                objectName: "meetingPanelFace"
                visible: root.mode === WidgetViewModel.Idle && root.viewModel.isMeetingPanelOpen
                         && root.viewModel.hasPredictedMeeting
                width: parent.width
                height: visible ? meetingPanel.implicitHeight : 0
                radius: 12
                MeetingPanel {
                    id: meetingPanel
                    objectName: "meetingPanel"
                    width: parent.width
                    meeting: root.predictedMeeting
                    meetingType: root.detectedMeetingType
                    matchedEvent: root.matchedEvent
                    isPreparingOptimistically: root.isPreparingOptimistically
                    isStalled: root.isPrepStalled
                    onClose: root.viewModel.isMeetingPanelOpen = false
                    onPrepare: root.prepare()
                    onRetry: root.retryPrep()
                    onStartCall: root.startMatchedCall()
                    onStartCallNoPrep: root.startCallNoPrep()
                }
            }

            SessionBannerRow {
                objectName: "sessionBanner"
                visible: root.mode === WidgetViewModel.ActiveCall && text !== ""
                width: parent.width
                banner: root.liveCallState.sessionBanner
                secondsRemaining: root.liveCallState.sessionBannerSecondsRemaining
            }

            // The panel stack: every panel at its top, the last in front.
            Item {
                id: stackView
                objectName: "panelStack"
                visible: stack.isVisible
                width: parent.width
                height: visible ? Math.max(quickTipCard.shownHeight, callOpenerCard.shownHeight,
                                           callPanelCard.shownHeight, contextCard.shownHeight) : 0

                WidgetPanelCard {
                    id: quickTipCard
                    type: "quickTip"
                    order: stack.shown
                    removalDuration: CanvasMotion.tipRemovalDuration
                    QuickTipPanelView {
                        objectName: "quickTipPanel"
                        width: parent.width
                        message: root.liveCallState.activeQuickTip ?? ""
                        timeout: 15
                        onDismiss: stack.dismissQuickTip()
                    }
                }
                WidgetPanelCard {
                    id: callOpenerCard
                    type: "callOpener"
                    order: stack.shown
                    CallOpenerPanelView {
                        objectName: "callOpenerPanel"
                        width: parent.width
                        message: root.liveCallState.activeCallOpener ?? ""
                        timeout: 15
                        onDismiss: stack.dismissCallOpener()
                    }
                }
                // The call panel, at most 460 high.
                WidgetPanelCard {
                    id: callPanelCard
                    type: "guidance"
                    order: stack.shown
                    CallPanelTabView {
                        id: callPanel
                        objectName: "callPanel"
                        width: parent.width
                        height: Math.min(implicitHeight, 460)
                        liveCallState: root.liveCallState
                        onClose: stack.toggleCallPanel()
                        onToggleCanvas: root.toggleCanvas()
                        nudgeView: Component {
                            NudgePillView {
                                property var value
                                objectName: "nudge"
                                text: value ? value.text : ""
                                category: value ? value.category : "guidance"
                            }
                        }
                        insightView: Component {
                            InsightCardView {
                                property var value
                                objectName: "insight"
                                kind: value ? value.kind : "guidance"
                                statement: value && value.statement ? value.statement : ""
                                respond: value && value.respond ? value.respond : ""
                                openers: value && value.openers ? value.openers : []
                                liveKeywords: callPanel.liveKeywords
                                onKeywordTap: keyword => callPanel.showKeyword(keyword)
                            }
                        }
                    }
                }
                WidgetPanelCard {
                    id: contextCard
                    type: "context"
                    order: stack.shown
                    AddContextView {
                        objectName: "addContextPanel"
                        width: parent.width
                        height: implicitHeight
                        viewModel: root.addContext
                        onCloseRequested: stack.closeContext()
                    }
                }
            }
        }
    }

    // The toast, over the live-coach face, 6 below its top; clicks go through.
    // It moves in from the top edge while it fades in, and leaves the same
    // way; a newer toast (even with the same text) comes in anew.
    WidgetToastView {
        id: toast
        objectName: "toast"
        readonly property bool present: root.viewModel.toastId !== "" && !root.recorderWidgetOn
        readonly property string toastId: root.viewModel.toastId
        property real progress: present ? 1 : 0
        anchors.horizontalCenter: face.horizontalCenter
        y: -8 + 14 * progress
        opacity: progress
        visible: opacity > 0
        enabled: false
        message: root.viewModel.toastMessage
        isError: root.viewModel.toastIsError
        maximumWidth: face.width
        Behavior on progress { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        onToastIdChanged: {
            if (present && visible)
                replaced.restart();
        }

        SequentialAnimation {
            id: replaced
            PropertyAction { target: toast; property: "progress"; value: 0 }
            NumberAnimation { target: toast; property: "progress"; to: 1; duration: 200; easing.type: Easing.InOutQuad }
        }
    }
}
