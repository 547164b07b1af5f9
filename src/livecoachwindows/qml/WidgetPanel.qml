import QtQuick
import Parleyhound.Widget
import Parleyhound.LiveCoachWindows

// The floating widget's content: the widget's face over its model, the live
// call and the add-context panel, with every action sent to the window
// manager.
WidgetView {
    id: root

    required property WindowManager manager
    required property WidgetViewModel widget
    // The on-device recorder as the live coach sees it.
    property RecorderStatus recorder: null

    objectName: "widgetView"
    viewModel: widget
    meetingType: manager.meetingType
    meetingState: manager.meetingState
    predictedMeeting: manager.predictedMeeting
    detectedMeetingType: manager.detectedMeetingType
    matchedEvent: manager.matchedEvent
    isPreparingOptimistically: manager.isPreparingOptimistically
    isPrepStalled: manager.isPrepStalled
    recorderWidgetOn: recorder ? recorder.isWidgetOn : false

    onClose: manager.resetAfterCall()
    onPillAction: manager.openOnboardingPage(true)
    onPrepare: manager.prepareMeeting()
    onListenTap: manager.startListeningFromWidget()
    onEndCall: manager.stopCallFromWidget()
    onPauseToggle: manager.togglePause()
    onInsightPillTap: manager.toggleInsightPanel()
    onOpenSettings: manager.openWidgetSettings()
    onToggleCanvas: manager.showLiveCanvas()
    // The meeting-detected card goes through the window manager's start and
    // prepare, so a call never starts without its session.
    onPrepareAndJoin: manager.prepareMeeting()
    onJoinAnyway: manager.startListeningFromWidget()
    onRetryPrep: manager.retryMeetingPrep()
    onStartMatchedCall: manager.startMatchedMeetingCall()
    onStartCallNoPrep: manager.startListeningFromWidget()
}
