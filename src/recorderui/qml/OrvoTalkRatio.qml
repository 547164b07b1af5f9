import QtQuick
import Parleyhound.Design

// The share of talk: "You 42%" and "Them 58%" over a bar split at the share,
// green while the user speaks between 25 % and 55 % of the time; without
// enough talk "You —" and "Them —" over an empty bar. A microphone that
// delivers nothing replaces all of it with a warning.
Item {
    id: ratio

    property int youPct: 0
    property bool hasSignal: false
    property bool micDead: false

    readonly property bool balanced: hasSignal && youPct >= 25 && youPct <= 55
    readonly property real barWidth: 104
    readonly property real youWidth: hasSignal ? Math.max(6, barWidth * youPct / 100 - 1) : 0
    readonly property color youColour: hasSignal ? (balanced ? Theme.phSuccess : Theme.phAccent) : Theme.fill

    implicitWidth: micDead ? warning.implicitWidth : share.implicitWidth
    implicitHeight: micDead ? warning.implicitHeight : share.implicitHeight

    Rectangle {
        id: warning
        objectName: "micWarning"
        visible: ratio.micDead
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: warningRow.implicitWidth + 16
        implicitHeight: warningRow.implicitHeight + 8
        width: implicitWidth
        height: implicitHeight
        radius: height / 2
        color: Theme.alpha(Theme.phShellDim, 0.3)
        border.color: Theme.phShellDim
        border.width: 1

        Row {
            id: warningRow
            anchors.centerIn: parent
            spacing: 5
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "mic.slash.fill"
                color: Theme.phShellBright
                size: 10
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Your mic isn't captured")
                font: Theme.app(10, Font.DemiBold)
                color: Theme.phShellBright
            }
        }
    }

    Column {
        id: share
        visible: !ratio.micDead
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Row {
            anchors.right: parent.right
            spacing: 6
            Text {
                objectName: "youLabel"
                text: ratio.hasSignal ? qsTr("You %1%").arg(ratio.youPct) : qsTr("You —")
                font: Theme.app(10, Font.DemiBold)
                color: ratio.balanced ? Theme.phSuccess : Theme.phShellMuted
            }
            Text {
                objectName: "themLabel"
                text: ratio.hasSignal ? qsTr("Them %1%").arg(100 - ratio.youPct) : qsTr("Them —")
                font: Theme.app(10, Font.DemiBold)
                color: Theme.phShellDim
            }
        }

        Item {
            anchors.right: parent.right
            width: ratio.barWidth
            height: 6

            Rectangle {
                id: you
                objectName: "youPart"
                width: ratio.youWidth
                height: parent.height
                radius: height / 2
                color: ratio.youColour
                Behavior on width {
                    NumberAnimation { duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
                }
            }
            Rectangle {
                objectName: "themPart"
                x: you.width > 0 ? you.width + 2 : 0
                width: Math.max(0, parent.width - x)
                height: parent.height
                radius: height / 2
                color: Theme.fill
            }
            Rectangle {
                objectName: "midTick"
                x: parent.width / 2 - 0.5
                y: parent.height / 2 - 5
                width: 1
                height: 10
                color: Theme.phHair
            }
        }
    }
}
