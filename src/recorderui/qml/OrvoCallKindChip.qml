import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// The call's kind as a chip the user flips: "Sales call" (with "?" while the
// kind is a guess) or "Internal". The chip shows what it is given; a click
// only asks for the switch.
OrvoPressStyle {
    id: chip

    property bool isInternal: false
    property bool uncertain: false

    readonly property color tone: isInternal ? Theme.phAccent : Theme.phShellMuted

    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: isInternal ? qsTr("Internal call - recall and answers, no coaching plays. Tap to switch.")
                             : qsTr("Sales call - full guidance. Tap if this is an internal call.")
    Accessible.name: kindLabel.text

    Rectangle {
        implicitWidth: row.implicitWidth + 16
        implicitHeight: row.implicitHeight + 8
        width: implicitWidth
        height: implicitHeight
        radius: height / 2
        color: chip.isInternal ? Theme.alpha(Theme.phAccent, 0.14) : Theme.fill

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.isInternal ? "person.2.fill" : "briefcase.fill"
                color: chip.tone
                size: 9
            }
            Text {
                id: kindLabel
                objectName: "kindLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: chip.isInternal ? qsTr("Internal") : qsTr("Sales call")
                font: Theme.app(10, Font.DemiBold)
                color: chip.tone
            }
            Text {
                objectName: "kindGuess"
                visible: chip.uncertain && !chip.isInternal
                anchors.verticalCenter: parent.verticalCenter
                text: "?"
                font: Theme.app(10, Font.Bold)
                color: Theme.phShellDim
            }
        }
    }
}
