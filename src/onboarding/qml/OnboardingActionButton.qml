import QtQuick
import Parleyhound.Design

// The wide primary button of the onboarding steps: at most 592 wide, 48
// high, the title and an arrow in white on the accent colour; inactive, its
// content dims on the hairline colour and it takes no clicks; while
// `isLoading` a white spinner and `loadingTitle` stand in for the title.
PHPlainButton {
    id: root

    property string title
    property string loadingTitle
    property bool isLoading: false
    property bool isActive: true
    property real maximumWidth: 592

    readonly property color foreground: isActive ? Theme.inkInverse : Theme.phShellDim

    width: Math.min(parent ? parent.width : maximumWidth, maximumWidth)
    height: 48
    enabled: isActive && !isLoading
    accessibleName: isLoading ? loadingTitle : title
    focusRadius: 12

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: root.isActive && !root.isLoading ? Theme.phAccent : Theme.phHair
    }
    Row {
        anchors.centerIn: parent
        spacing: 10

        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.isLoading
            size: 16
            color: Theme.inkInverse
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.isLoading ? root.loadingTitle : root.title
            font: Theme.app(16, Font.Medium)
            color: root.isLoading ? Theme.phShellDim : root.foreground
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.isLoading
            name: "arrow.right"
            size: 20
            color: root.foreground
        }
    }
}
