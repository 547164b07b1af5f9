import QtQuick
import Parleyhound.Design

// The Listen pill: its left half starts a call (or tells that a meeting was
// detected, or that one is being prepared); its right half, a chevron, opens
// the add-context panel.
Item {
    id: root

    property bool isPreparing: false
    property bool isContextOpen: false
    property bool isInitializing: false
    // The detected meeting app's name; empty when none.
    property string detectedMeetingApp
    readonly property bool hasDetectedApp: detectedMeetingApp !== ""
    readonly property bool isListenHovered: listen.containsMouse
    readonly property bool isChevronHovered: chevron.containsMouse
    readonly property bool busy: isInitializing || isPreparing

    signal listenTap()
    signal chevronTap()

    implicitWidth: row.implicitWidth
    implicitHeight: hasDetectedApp ? 33 : 30
    opacity: isPreparing ? 0.5 : 1

    Rectangle {
        objectName: "listenPillFill"
        anchors.fill: parent
        radius: height / 2
        color: root.isListenHovered ? Theme.fillHover : Theme.fill
        border.width: 1
        border.color: Theme.phHair
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }

    Row {
        id: row
        height: parent.height

        PHPlainButton {
            id: listen
            objectName: "listenButton"
            width: label.implicitWidth + 12 + 8
            height: parent.height
            accessibleName: qsTr("Listen")
            focusRadius: height / 2
            // While a call starts or a meeting is prepared it takes no clicks;
            // with a detected app it still shows the hover.
            enabled: !root.busy || root.hasDetectedApp
            onClicked: {
                if (!root.busy)
                    root.listenTap();
            }

            Item {
                id: label
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: root.isPreparing ? preparing.implicitWidth
                             : root.hasDetectedApp ? detected.implicitWidth : plain.implicitWidth
                implicitHeight: root.isPreparing ? preparing.implicitHeight
                              : root.hasDetectedApp ? detected.implicitHeight : plain.implicitHeight
                width: implicitWidth
                height: implicitHeight
                opacity: root.isInitializing ? 0.75 : 1

                Row {
                    id: preparing
                    visible: root.isPreparing
                    spacing: 6
                    Spinner { anchors.verticalCenter: parent.verticalCenter; size: 12; color: Theme.phShellBody }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Preparing")
                        font: Theme.app(13)
                        color: Theme.phShellBody
                    }
                }
                Column {
                    id: detected
                    visible: !root.isPreparing && root.hasDetectedApp
                    Text { text: qsTr("Meeting Detected"); font: Theme.app(12); color: Theme.phShellBody }
                    Text { text: root.detectedMeetingApp; font: Theme.app(10); color: Theme.phShellMuted }
                }
                Row {
                    id: plain
                    visible: !root.isPreparing && !root.hasDetectedApp
                    spacing: 6
                    PulsatingCircle {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.isInitializing
                    }
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !root.isInitializing
                        name: "waveform"
                        size: 12
                        color: Theme.phShellBody
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Listen")
                        font: Theme.app(13)
                        color: Theme.phShellBody
                    }
                }
            }
        }

        Rectangle {
            width: 1
            height: parent.height
            color: Theme.phHair
        }

        PHPlainButton {
            id: chevron
            objectName: "contextChevron"
            width: 10 + 16
            height: parent.height
            accessibleName: qsTr("Add context")
            focusRadius: height / 2
            onClicked: root.chevronTap()

            SymbolIcon {
                anchors.centerIn: parent
                name: "chevron.down"
                size: 10
                color: root.isChevronHovered ? Theme.phShellBody : Theme.phShellDim
                rotation: root.isContextOpen ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            }
        }
    }
}
