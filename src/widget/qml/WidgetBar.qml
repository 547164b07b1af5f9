import QtQuick
import Parleyhound.Design
import Parleyhound.Widget

// The widget's always-visible row: the shield mark, then what stands before
// a call (a readiness pill, or the Listen pill and the settings button) or,
// in a call, the pause button with the level bars and the right-hand pill;
// a drag handle at the end. What it shows comes from WidgetRules.barContent;
// every control reports through a signal.
Item {
    id: root

    property int mode: WidgetViewModel.Idle
    property int readiness: WidgetViewModel.Ready
    property int rightPillState: WidgetViewModel.Listen
    property real micLevel: 0
    property bool isPaused: false
    property bool isContextOpen: false
    property bool isPanelOpen: false
    property bool isInitializing: false
    property bool isCheckingPermissions: false
    property bool isPreparing: false
    property string detectedMeetingApp

    readonly property int content: WidgetRules.barContent(mode, isCheckingPermissions, readiness, isPaused)
    readonly property int callElement: WidgetRules.callElement(rightPillState)
    readonly property bool inCall: content === WidgetRules.PausedCall || content === WidgetRules.LiveCall

    signal listenTap()
    signal pauseToggle()
    signal endCall()
    signal pillTap()
    signal chevronTap()
    signal pillAction()
    signal settingsTap()

    implicitWidth: contentRow.implicitWidth + 23 + 15 + 1 + handle.implicitWidth + 15 + 23
    implicitHeight: 48

    Row {
        id: contentRow
        x: 23
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        WidgetShieldIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 32
        }

        // In a call.
        PHPlainButton {
            objectName: "pauseButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.inCall
            width: 28
            height: 28
            accessibleName: root.isPaused ? qsTr("Resume") : qsTr("Pause")
            focusRadius: 14
            onClicked: root.pauseToggle()

            Rectangle {
                anchors.fill: parent
                radius: 14
                color: Theme.phAccent
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: root.isPaused ? "play.fill" : "pause.fill"
                size: 12
                color: "white"
            }
            ToolTipText {
                shown: parent.containsMouse
                text: root.isPaused ? qsTr("Resume") : qsTr("Pause")
            }
        }
        DonePillView {
            objectName: "donePill"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.PausedCall
            onTap: root.endCall()
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.LiveCall
            width: bars.width + 8
            height: bars.height
            OscillatorBarsView {
                id: bars
                objectName: "levelBars"
                x: 4
                level: root.micLevel
            }
        }
        NewGuidancePillView {
            objectName: "newGuidancePill"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.LiveCall && root.callElement === WidgetRules.NewGuidance
            onTap: root.pillTap()
        }
        NewObjectionPillView {
            objectName: "newObjectionPill"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.LiveCall && root.callElement === WidgetRules.NewObjection
            onTap: root.pillTap()
        }
        PHPlainButton {
            objectName: "callChevron"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.LiveCall && root.callElement === WidgetRules.Chevron
            width: 28
            height: 28
            accessibleName: qsTr("Call panel")
            onClicked: root.pillTap()
            SymbolIcon {
                anchors.centerIn: parent
                name: "chevron.down"
                size: 10
                color: Theme.phShellDim
                rotation: root.isPanelOpen ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            }
        }

        // Before a call.
        SkeletonLoader {
            objectName: "skeletonLoader"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.SkeletonLoader
        }
        OnboardingPillView {
            objectName: "onboardingPill"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.FinishOnboarding
            onTap: root.pillAction()
        }
        MicPermissionPillView {
            objectName: "micPermissionPill"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.AllowMicrophone
            onTap: root.pillAction()
        }
        AudioCapturePillView {
            objectName: "audioCapturePill"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.AllowAudioCapture
            onTap: root.pillAction()
        }
        ListenPillView {
            objectName: "listenPill"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.ListenPill
            isPreparing: root.isPreparing
            isContextOpen: root.isContextOpen
            isInitializing: root.isInitializing
            detectedMeetingApp: root.detectedMeetingApp
            onListenTap: root.listenTap()
            onChevronTap: root.chevronTap()
        }
        PHPlainButton {
            objectName: "settingsButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.content === WidgetRules.ListenPill
            width: 13 + 12
            height: 13 + 12
            accessibleName: qsTr("Widget settings")
            onClicked: root.settingsTap()
            WidgetSettingsIcon { anchors.centerIn: parent }
        }
    }

    Rectangle {
        id: divider
        x: contentRow.x + contentRow.implicitWidth + 15
        width: 1
        height: parent.height
        color: Theme.phHair
    }

    WidgetDragHandle {
        id: handle
        objectName: "dragHandle"
        x: divider.x + 1 + 15
        anchors.verticalCenter: parent.verticalCenter
    }
}
