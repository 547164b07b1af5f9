import QtQuick
import Parleyhound.Design
import Parleyhound.RecorderUI

// The recorder's floating widget: for the controller's mode exactly one form
// (nothing while off), fed from the controller, the recording coordinator,
// the call kind and the live signals, with every control sent back to them.
// Changes of mode that ask for the widget animation swap the forms with
// their own transitions. Its size is the shown form's.
Item {
    id: root

    property OrvoWidgetController controller: RecorderUi.controller
    property var coordinator: RecorderUi.coordinator
    property var callKind: RecorderUi.callKind
    property var liveSignals: RecorderUi.liveSignals
    property var models: RecorderUi.models

    readonly property int mode: controller ? controller.mode : OrvoWidgetController.Off
    readonly property bool animated: controller ? controller.modeAnimated : false
    readonly property string elapsed: coordinator ? coordinator.elapsedText : ""
    readonly property bool awaitingSpeech: coordinator ? coordinator.awaitingSpeech : false
    readonly property bool paused: coordinator ? coordinator.isPaused : false
    readonly property bool isInternal: callKind ? callKind.isInternal : false
    readonly property bool callKindUncertain: callKind ? callKind.isUncertain : false
    readonly property real level: controller ? controller.level : 0
    // The speech model's download while a recording waits for it.
    readonly property string modelLine: controller ? controller.modelLine : ""
    readonly property bool modelFailed: controller ? controller.modelFailed : false
    readonly property Item form: {
        switch (mode) {
        case OrvoWidgetController.Armed: return armed;
        case OrvoWidgetController.Error: return error;
        case OrvoWidgetController.Recording: return recording;
        case OrvoWidgetController.Expanded: return expanded;
        case OrvoWidgetController.Processing: return processing;
        case OrvoWidgetController.SummaryReady: return summary;
        case OrvoWidgetController.ShareHidden: return shareHidden;
        default: return null;
        }
    }

    implicitWidth: form ? form.implicitWidth : 0
    implicitHeight: form ? form.implicitHeight : 0

    OrvoBriefCard {
        id: briefCard
        controller: root.controller
    }

    OrvoFormSlot {
        id: armed
        objectName: "armedForm"
        shown: root.mode === OrvoWidgetController.Armed
        animated: root.animated
        enterScale: 0.96
        leaveScale: 0.96
        transformOrigin: Item.Top
        form: OrvoDetectedBar {
            objectName: "detectedBar"
            app: root.controller ? root.controller.armedApp : ""
            brief: root.controller && root.controller.hasBrief ? briefCard : null
            isInternal: root.isInternal
            callKindUncertain: root.callKindUncertain
            onToggleCallKind: root.callKind.toggleKind()
            onRecord: root.controller.record()
            onDismiss: root.controller.dismissCard()
        }
    }

    OrvoFormSlot {
        id: recording
        objectName: "recordingForm"
        shown: root.mode === OrvoWidgetController.Recording
        animated: root.animated
        enterScale: 0.94
        leaveScale: 1
        transformOrigin: Item.TopLeft
        form: OrvoShieldRecording {
            objectName: "shieldRecording"
            elapsed: root.elapsed
            level: root.level
            paused: root.paused
            awaitingSpeech: root.awaitingSpeech
            modelLine: root.modelLine
            modelFailed: root.modelFailed
            onStop: root.controller.stopRecording()
            onTap: root.controller.toggleExpanded()
        }
    }

    OrvoFormSlot {
        id: expanded
        objectName: "expandedForm"
        shown: root.mode === OrvoWidgetController.Expanded
        animated: root.animated
        enterScale: 0.96
        leaveScale: 0.96
        transformOrigin: Item.TopLeft
        form: OrvoWidgetExpanded {
            objectName: "expandedCard"
            elapsed: root.elapsed
            level: root.level
            lines: root.coordinator ? root.coordinator.lines : null
            youPct: root.coordinator ? root.coordinator.youPct : 0
            hasTalkSignal: root.coordinator ? root.coordinator.hasTalkSignal : false
            micDead: root.coordinator ? root.coordinator.micLikelyDead : false
            signalModel: root.liveSignals
            paused: root.paused
            awaitingSpeech: root.awaitingSpeech
            isInternal: root.isInternal
            callKindUncertain: root.callKindUncertain
            modelLine: root.modelLine
            modelFailed: root.modelFailed
            onRetryModel: root.controller.retryModel()
            onToggleCallKind: root.callKind.toggleKind()
            onPause: root.controller.togglePause()
            onStop: root.controller.stopRecording()
            onHide: root.controller.setShareHidden(true)
        }
    }

    OrvoFormSlot {
        id: shareHidden
        objectName: "shareHiddenForm"
        shown: root.mode === OrvoWidgetController.ShareHidden
        animated: root.animated
        form: OrvoShareHidden {
            objectName: "shareHidden"
            elapsed: root.elapsed
            awaitingSpeech: root.awaitingSpeech
            modelLine: root.modelLine
            modelFailed: root.modelFailed
        }
    }

    OrvoFormSlot {
        id: processing
        objectName: "processingForm"
        shown: root.mode === OrvoWidgetController.Processing
        animated: root.animated
        form: OrvoProcessingBar {
            objectName: "processingBar"
            note: root.controller ? root.controller.processingNote : ""
            modelLine: root.modelLine
            modelFailed: root.modelFailed
            modelDetails: root.models ? root.models.upgradeErrorDetails : ""
            onRetry: root.controller.retryModel()
        }
    }

    OrvoFormSlot {
        id: summary
        objectName: "summaryForm"
        shown: root.mode === OrvoWidgetController.SummaryReady
        animated: root.animated
        enterScale: 0.96
        leaveScale: 0.96
        transformOrigin: Item.Top
        form: OrvoSummaryCard {
            objectName: "summaryCard"
            headline: root.controller ? root.controller.cardHeadline : ""
            actions: root.controller ? root.controller.cardActions : null
            moreCount: root.controller ? root.controller.cardMoreCount : 0
            onDismiss: root.controller.dismissCard()
            onOpen: root.controller.openCardMeeting()
            HoverHandler {
                onHoveredChanged: if (root.controller) root.controller.cardHovered = hovered
            }
        }
    }

    OrvoFormSlot {
        id: error
        objectName: "errorForm"
        shown: root.mode === OrvoWidgetController.Error
        animated: root.animated
        form: OrvoErrorBar {
            objectName: "errorBar"
            message: root.controller ? root.controller.errorMessage : ""
            title: root.controller ? root.controller.errorTitle : qsTr("Not capturing")
            actionLabel: root.controller ? root.controller.errorAction : qsTr("Fix")
            onFix: root.controller.fixError()
        }
    }
}
