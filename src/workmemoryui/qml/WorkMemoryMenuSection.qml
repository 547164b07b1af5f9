import QtQuick
import Parleyhound.Design
import Parleyhound.WorkMemoryUI

// The tray menu's work-memory block: the capture status beside the eye, then
// by state the three pauses (running), "Resume reading" (paused) or "Grant
// Accessibility permission" (no permission). Hidden while capture is off,
// so the menu leaves it out together with its divider.
Column {
    id: root

    property WorkMemoryStatus status: WorkMemoryStatus {}

    // A row of the block: its symbol, its title, the whole row a button.
    component MenuRow: PHPlainButton {
        id: row

        property string symbol
        property string title
        property color tint: Theme.phShellBright

        width: parent ? parent.width : 0
        height: rowTitle.implicitHeight + 2
        accessibleName: title
        focusRadius: 4

        Item {
            id: rowSymbol
            width: 16
            height: parent.height
            visible: row.symbol !== ""

            SymbolIcon {
                anchors.centerIn: parent
                name: row.symbol !== "" ? row.symbol : "pause.circle"
                size: 11
                color: row.tint
            }
        }
        Text {
            id: rowTitle
            x: rowSymbol.visible ? 24 : 0
            y: 1
            width: row.width - x
            text: row.title
            font: Theme.app(12)
            color: row.tint
            elide: Text.ElideRight
        }
    }

    objectName: "workMemoryMenuSection"
    visible: !root.status.isOff
    spacing: 8

    Row {
        width: root.width
        spacing: 8

        Item {
            width: 16
            height: statusLine.implicitHeight

            SymbolIcon {
                objectName: "workMemoryMenuEye"
                anchors.centerIn: parent
                name: root.status.isRunning ? "eye.fill" : "eye.slash"
                size: 11
                color: root.status.isRunning ? Theme.phAccent : Theme.phShellMuted
            }
        }
        Text {
            id: statusLine
            objectName: "workMemoryMenuStatus"
            width: root.width - 24
            text: root.status.statusText
            font: Theme.app(12)
            color: Theme.phShellBright
            wrapMode: Text.Wrap
        }
    }

    MenuRow {
        objectName: "menuPause:fiveMinutes"
        visible: root.status.isRunning
        symbol: "pause.circle"
        title: qsTr("Pause for 5 minutes")
        onClicked: root.status.pause(0)
    }
    MenuRow {
        objectName: "menuPause:oneHour"
        visible: root.status.isRunning
        symbol: "pause.circle"
        title: qsTr("Pause for 1 hour")
        onClicked: root.status.pause(1)
    }
    MenuRow {
        objectName: "menuPause:untilRelaunch"
        visible: root.status.isRunning
        symbol: "pause.circle"
        title: qsTr("Pause until I quit")
        onClicked: root.status.pause(2)
    }
    MenuRow {
        objectName: "menuResumeReading"
        visible: root.status.isPaused
        title: qsTr("Resume reading")
        tint: Theme.phAccent
        onClicked: root.status.resume()
    }
    MenuRow {
        objectName: "menuGrantAccessibility"
        visible: root.status.needsPermission
        enabled: !root.status.isGranting
        title: qsTr("Grant Accessibility permission")
        tint: Theme.phAccent
        onClicked: root.status.grantAccessibility()
    }
    Text {
        objectName: "menuGrantError"
        width: root.width
        visible: root.status.needsPermission && root.status.grantError !== ""
        text: root.status.grantError
        font: Theme.app(11)
        color: Theme.phError
        wrapMode: Text.Wrap
    }
}
