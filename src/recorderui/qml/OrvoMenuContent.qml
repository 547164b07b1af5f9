import QtQuick
import Parleyhound.Design
import Parleyhound.RecorderUI
import Parleyhound.WorkMemoryUI

// The tray menu's window: what matters now, the next meeting, the recorder's
// status and record button, the way into the stored meetings, the two
// recorder switches, the consent note and, while work-memory capture is not
// off, its status and pauses. Every value and action comes from the menu's
// model and the work-memory block's own status.
Rectangle {
    id: root

    property OrvoMenuModel menu: OrvoMenuModel {}
    // The speech models (the details of a failed download).
    readonly property var models: RecorderUi.models

    implicitWidth: 300
    implicitHeight: body.implicitHeight + 32
    width: 300
    color: Theme.page
    // The window has no frame: a hairline keeps its edge on light desktops.
    border.color: Theme.phHair
    border.width: 1

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.phHair
    }

    component ToggleRow: Item {
        id: toggleRow

        property string title
        property alias checked: toggle.checked
        property alias switchItem: toggle
        signal toggled(bool checked)

        width: parent ? parent.width : 0
        implicitHeight: Math.max(titleText.implicitHeight, toggle.implicitHeight)

        Text {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - toggle.width - 12
            text: toggleRow.title
            font: Theme.app(12)
            color: Theme.phShellBright
            elide: Text.ElideRight
        }
        OrvoMenuSwitch {
            id: toggle
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onToggled: on => toggleRow.toggled(on)
        }
    }

    Column {
        id: body
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        OrvoAideNowSection {
            id: aideNow
            objectName: "aideNowSection"
            width: body.width
            items: root.menu.ranked
        }
        Divider {
            visible: aideNow.visible
        }

        OrvoNextMeetingSection {
            id: nextMeeting
            objectName: "nextMeetingSection"
            width: body.width
            meeting: root.menu.nextMeeting
        }
        Divider {
            visible: nextMeeting.visible
        }

        Column {
            spacing: 5

            PHWordmark {
                wordmarkHeight: 16 // on the light page: the default, dark variant
            }
            Text {
                objectName: "menuStatusLine"
                text: root.menu.statusLine
                font: Theme.appDigits(11)
                color: Theme.phShellMuted
            }
            // The speech model's failed download, with Retry.
            Row {
                objectName: "menuModelError"
                visible: root.menu.modelError.length > 0
                width: body.width
                spacing: 8

                Text {
                    width: parent.width - retryLabel.implicitWidth - parent.spacing
                    text: root.menu.modelError
                    wrapMode: Text.Wrap
                    font: Theme.app(11)
                    color: Theme.phShellMuted
                }
                Text {
                    id: retryLabel
                    objectName: "menuModelRetry"
                    text: qsTr("Retry")
                    font: Theme.app(11, Font.DemiBold)
                    color: Theme.phAccent
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: root.menu.retryModel()

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.menu.retryModel()
                    }
                }
            }
            // The way to the model by hand and the server's reason.
            PHDetailsLink {
                objectName: "menuModelDetails"
                width: body.width
                visible: root.menu.modelError.length > 0 && details.length > 0
                details: root.models ? root.models.upgradeErrorDetails : ""
            }
            // Recordings kept that are not stored meetings yet.
            OrvoKeptRecordings {
                objectName: "menuKeptRecordings"
                width: body.width
            }
        }

        Rectangle {
            objectName: "menuRecordButton"
            width: body.width
            height: recordTitle.implicitHeight + 18
            radius: height / 2
            color: root.menu.recordFillColor
            Accessible.role: Accessible.Button
            Accessible.name: recordTitle.text
            Accessible.onPressAction: root.menu.recordOrStop()

            Text {
                id: recordTitle
                anchors.centerIn: parent
                text: root.menu.recordTitle
                font: Theme.app(13)
                color: root.menu.recordTextColor
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.menu.recordOrStop()
            }
        }

        Divider {}

        Item {
            objectName: "menuOpenMeetings"
            width: body.width
            implicitHeight: openRow.implicitHeight
            Accessible.role: Accessible.Button
            Accessible.name: openTitle.text
            Accessible.onPressAction: root.menu.openMeetings()

            Row {
                id: openRow
                spacing: 8

                Item {
                    width: 16
                    height: openTitle.implicitHeight

                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "text.viewfinder"
                        size: 12
                        color: Theme.phShellBright
                    }
                }
                Text {
                    id: openTitle
                    text: qsTr("Open meetings")
                    font: Theme.app(12)
                    color: Theme.phShellBright
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.menu.openMeetings()
            }
        }

        ToggleRow {
            objectName: "menuAutoStart"
            title: qsTr("Auto-start on a detected meeting")
            checked: root.menu.autoStart
            onToggled: on => root.menu.autoStart = on
        }

        Column {
            width: body.width
            spacing: 3

            // Linux desktops give no way to keep a window out of a screen
            // share: the switch shows off and takes no clicks, the stored
            // setting stays as it is, and the caption says why.
            ToggleRow {
                objectName: "menuHideFromShare"
                title: qsTr("Hide the widget from screen sharing")
                checked: false
                enabled: false
                opacity: 0.5
            }
            Text {
                width: body.width
                text: qsTr("This desktop cannot keep windows out of screen sharing, so the widget stays visible.")
                font: Theme.app(10)
                color: Theme.phShellMuted
                wrapMode: Text.Wrap
            }
        }

        Text {
            objectName: "menuConsent"
            width: body.width
            text: qsTr("Records both sides locally, tell participants they're being recorded.")
            font: Theme.app(10)
            color: Theme.phShellMuted
            wrapMode: Text.Wrap
        }

        Divider {
            objectName: "workMemoryDivider"
            visible: workMemory.visible
        }
        WorkMemoryMenuSection {
            id: workMemory
            width: body.width
        }
    }
}
