import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// "Sharpen your aide": how many readiness capabilities are on and the next
// one worth switching on, with "Do it" (handed to the host as `act`) and
// "Later" (hidden for seven days). Draws nothing, margin included, when
// nothing is left to suggest or while put off. The host sets `report`.
Item {
    id: root

    property alias report: panel.report
    readonly property SharpenPanelModel model: panel

    // "Do it": the capability's id ("hearing", "business", ...).
    signal act(string capabilityId)

    objectName: "sharpenPanel"
    visible: opacity > 0
    opacity: panel.shown ? 1 : 0
    implicitHeight: panel.shown ? card.height + 10 : 0

    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }

    SharpenPanelModel {
        id: panel
    }

    Component.onCompleted: panel.refresh()

    Rectangle {
        id: card
        x: 16
        width: root.width - 32
        height: column.implicitHeight + 28
        radius: 16
        color: Theme.phShellCard
        border.width: 1
        border.color: Theme.phHair

        Column {
            id: column
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 8

            Row {
                width: parent.width
                spacing: 8

                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sparkles"
                    size: 11
                    color: Theme.phShellMuted
                }
                Text {
                    id: title
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Sharpen your aide")
                    font: Theme.app(11)
                    color: Theme.phShellLabel
                }
                Item {
                    width: Math.max(8, parent.width - 11 - title.width - count.width - 24)
                    height: 1
                }
                Text {
                    id: count
                    objectName: "sharpenProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.progress
                    font: Theme.app(11, Font.DemiBold)
                    color: Theme.phShellMuted
                }
            }
            Text {
                objectName: "sharpenName"
                width: parent.width
                text: panel.name
                font: Theme.app(14, Font.DemiBold)
                color: Theme.phShellBright
            }
            Text {
                objectName: "sharpenHint"
                width: parent.width
                text: panel.hint
                font: Theme.app(13)
                color: Theme.phShellDim
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 14
                topPadding: 2

                PHPlainButton {
                    objectName: "sharpenDoIt"
                    width: doIt.implicitWidth
                    height: doIt.implicitHeight
                    accessibleName: doIt.text
                    onClicked: root.act(panel.capabilityId)

                    Text {
                        id: doIt
                        text: qsTr("Do it")
                        font: Theme.app(13, Font.DemiBold)
                        color: Theme.phAccent
                    }
                }
                PHPlainButton {
                    objectName: "sharpenLater"
                    width: later.implicitWidth
                    height: later.implicitHeight
                    accessibleName: later.text
                    onClicked: panel.remindLater()

                    Text {
                        id: later
                        text: qsTr("Later")
                        font: Theme.app(13)
                        color: Theme.phShellMuted
                    }
                }
            }
        }
    }
}
