import QtQuick
import Parleyhound.Brief
import Parleyhound.Design

// "Sharpen your aide": how many readiness capabilities are on, the next one
// worth switching on with its hint, "Do it" and "Later" (seven days).
Rectangle {
    id: root

    required property SharpenModel model

    objectName: "sharpenPanel"
    visible: model.visible
    implicitHeight: visible ? column.implicitHeight + 28 : 0
    radius: 16
    color: Theme.phShellCard
    border.width: 1
    border.color: Theme.phHair

    Column {
        id: column
        x: 16
        y: 14
        width: root.width - 32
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
                width: parent.width - 19 - 16 - progress.implicitWidth
                text: qsTr("Sharpen your aide")
                font: Theme.app(11)
                color: Theme.phShellLabel
            }
            Text {
                id: progress
                objectName: "sharpenProgress"
                text: root.model.progressText
                font: Theme.app(11, Font.DemiBold)
                color: Theme.phShellMuted
            }
        }
        Text {
            objectName: "sharpenName"
            text: root.model.name
            font: Theme.app(14, Font.DemiBold)
            color: Theme.phShellBright
        }
        Text {
            objectName: "sharpenHint"
            width: parent.width
            wrapMode: Text.Wrap
            text: root.model.hint
            font: Theme.app(13)
            color: Theme.phShellDim
        }
        Row {
            topPadding: 2
            spacing: 14
            PHPlainButton {
                objectName: "sharpenDoIt"
                width: doIt.implicitWidth
                height: doIt.implicitHeight
                accessibleName: doIt.text
                onClicked: root.model.act()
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
                onClicked: root.model.later()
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
