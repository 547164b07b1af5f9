import QtQuick
import Parleyhound.Design
import Parleyhound.Widget

// The widget's faces that show a meeting, wired as the widget view wires
// them: the meeting-detected card, the preparing card, and the meeting panel
// under the bar while the widget is idle with an open panel and a prediction.
Rectangle {
    id: root

    // A MeetingHarness.
    property QtObject harness
    // WidgetViewModel.WidgetMode: idle, meetingDetected, preparing, activeCall.
    readonly property int mode: harness ? harness.widgetMode : 0

    width: 500
    height: 420
    color: Theme.phShellBody

    PHGlassContainer {
        objectName: "meetingDetectedFace"
        visible: root.mode === 1
        radius: 14
        width: 500
        height: 200

        MeetingDetectedCard {
            width: 500
            meetingState: root.harness ? root.harness.meetingState : undefined
            predictedMeeting: root.harness ? root.harness.predictedMeeting : undefined
            isPreparing: root.harness ? root.harness.isPreparing : false
            onPrepareAndJoin: root.harness.prepareAndJoin()
            onJoinAnyway: root.harness.joinAnyway()
            onClose: root.harness.closeWidget()
        }
    }

    PHGlassContainer {
        objectName: "preparingFace"
        visible: root.mode === 2
        radius: 14
        width: 500
        height: 160

        Column {
            width: 500

            Text {
                x: 14
                topPadding: 12
                text: "Preparing..."
                font: Theme.app(13, Font.DemiBold)
                color: Theme.phShellBright
            }
            PreparingLoader {
                width: 500
                steps: ["Started preparing...", "Searching for attendee details...", "Scanning prospect company...", "Finalizing notes for call..."]
            }
        }
    }

    PHGlassContainer {
        objectName: "meetingPanelFace"
        visible: root.mode === 0 && root.harness !== null && root.harness.isMeetingPanelOpen
                 && root.harness.predictedMeeting !== undefined
        y: 56
        radius: 12
        width: 480
        height: panel.implicitHeight

        MeetingPanel {
            id: panel
            objectName: "meetingPanel"
            width: 480
            meeting: root.harness ? root.harness.predictedMeeting : undefined
            meetingType: root.harness ? root.harness.meetingType : undefined
            matchedEvent: root.harness ? root.harness.matchedEvent : undefined
            isPreparingOptimistically: root.harness ? root.harness.isPreparingOptimistically : false
            onClose: root.harness.closeMeetingPanel()
            onPrepare: root.harness.prepare()
            onRetry: root.harness.retry()
            onStartCall: root.harness.startCall()
            onStartCallNoPrep: root.harness.startCallNoPrep()
        }
    }
}
