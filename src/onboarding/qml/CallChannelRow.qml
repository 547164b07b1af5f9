import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// One capture channel of the permissions step: its name, caption and call to
// action, its bar meter and the switch that turns it on.
Item {
    id: root

    property real level: 0
    property string label
    property string caption
    property bool isLive: false
    property string action
    property bool trouble: false
    property bool busy: false
    property OnboardingPermissionsModel rules
    signal tapped

    implicitHeight: Math.max(textColumn.implicitHeight, 26) + 32

    Column {
        id: textColumn
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 200
        spacing: 3

        Text {
            text: root.label
            font: Theme.app(14, Font.DemiBold)
            color: root.isLive ? Theme.phShellBright : Theme.phShellBody
            Behavior on color { ColorAnimation { duration: 280; easing.type: Easing.InOutQuad } }
        }
        Text {
            objectName: "caption"
            width: parent.width
            text: root.caption
            font: Theme.app(13)
            color: root.trouble ? Theme.phError : Theme.phShellDim
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "action"
            visible: root.action.length > 0
            topPadding: 1
            text: root.action
            font: Theme.app(12, Font.DemiBold)
            color: Theme.phAccent
        }
    }

    ChannelWaveform {
        objectName: "waveform"
        x: textColumn.x + textColumn.width + 14
        width: switchButton.x - 14 - x
        height: 26
        anchors.verticalCenter: parent.verticalCenter
        isLive: root.isLive
        level: root.level
        rules: root.rules
    }

    PHPlainButton {
        id: switchButton
        objectName: "switch"
        x: root.width - 18 - width
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 26
        focusRadius: 13
        enabled: (!root.isLive || root.trouble) && !root.busy
        accessibleName: root.action.length > 0 ? root.action : root.label + qsTr(" is on")
        onClicked: root.tapped()

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.isLive ? Theme.phAccent : Theme.phHair
            Behavior on color { ColorAnimation { duration: 280; easing.type: Easing.InOutQuad } }
        }
        Rectangle {
            id: knob
            width: 20
            height: 20
            radius: 10
            y: 3
            x: root.isLive ? parent.width - width - 3 : 3
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.12)
            border.width: 0.5
            Behavior on x { NumberAnimation { duration: 280; easing.type: Easing.InOutQuad } }
        }
        Spinner {
            anchors.centerIn: knob
            visible: root.busy
            size: 12
        }
    }
}
