import QtQuick
import Parleyhound.Design

// One meeting of the home panel: the organizer's initials, the title and the
// meeting platform, and below them what its preparation offers (prepare,
// view the brief, start the call or open the coach, retry, reconnect), and
// why a request to prepare it was refused or failed.
Rectangle {
    id: root

    property string eventId
    property string title
    property string initials
    property string platformLabel
    property string platformLogo
    property bool isNow: false
    property string column: "none"
    // Why the last request to prepare this meeting was refused or failed.
    property string prepError

    component Pill: PHPlainButton {
        id: pill
        property string title
        property bool primary: true
        width: label.implicitWidth + 24
        height: label.implicitHeight + 12
        accessibleName: title
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: pill.primary ? Theme.phAccent : Theme.fill
            border.width: pill.primary ? 0 : 1
            border.color: Theme.phHair
        }
        Text {
            id: label
            anchors.centerIn: parent
            text: pill.title
            font: Theme.app(11, Font.DemiBold)
            color: pill.primary ? "white" : Theme.phShellBright
        }
    }
    component Badge: Rectangle {
        id: badge
        property string title
        property bool spinning: true
        width: badgeRow.implicitWidth + 20
        height: badgeRow.implicitHeight + 12
        radius: 8
        color: Theme.fill
        Row {
            id: badgeRow
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Spinner {
                visible: badge.spinning
                anchors.verticalCenter: parent.verticalCenter
                size: 11
            }
            Text {
                text: badge.title
                font: Theme.app(10, Font.Medium)
                color: Theme.phShellDim
            }
        }
    }

    signal prepare
    signal retry
    signal startCall
    signal viewBrief
    signal openCoach
    signal reconnect

    implicitHeight: body.implicitHeight + 18
    radius: 8
    color: isNow ? Theme.fill : (hover.containsMouse ? Theme.input : "transparent")

    Behavior on color {
        HoverColorAnimation {}
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    Column {
        id: body
        x: 10
        y: 9
        width: root.width - 20
        spacing: 10

        Row {
            width: parent.width
            spacing: 10
            Rectangle {
                width: 38
                height: 38
                radius: 19
                color: Theme.fill
                Text {
                    anchors.centerIn: parent
                    text: root.initials
                    font: Theme.app(14, Font.Bold)
                    color: Theme.phShellBright
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 48
                spacing: 3
                Text {
                    width: parent.width
                    text: root.title
                    font: Theme.app(13, Font.DemiBold)
                    color: Theme.phShellBright
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Row {
                    spacing: 5
                    Image {
                        visible: root.platformLogo !== ""
                        width: 14
                        height: 14
                        source: root.platformLogo
                        fillMode: Image.PreserveAspectFit
                    }
                    SymbolIcon {
                        visible: root.platformLogo === ""
                        name: "calendar"
                        size: 11
                        color: Theme.phShellDim
                    }
                    Text {
                        text: root.platformLabel
                        font: Theme.app(10)
                        color: Theme.phShellDim
                    }
                }
            }
        }

        // The actions column.
        Row {
            objectName: "cardActions"
            visible: root.column !== "none"
            spacing: 6

            Badge {
                visible: root.column === "preparing"
                title: qsTr("Preparing context…")
            }
            Badge {
                visible: root.column === "researching"
                title: qsTr("Researching prospect…")
            }
            Badge {
                visible: root.column === "noPrep"
                spinning: false
                title: qsTr("No prep")
            }
            Pill {
                objectName: "viewPrep"
                visible: root.column === "prepared" || root.column === "preparedLive" || root.column === "viewOnly"
                primary: false
                title: qsTr("View Prep")
                onClicked: root.viewBrief()
            }
            Pill {
                objectName: "startCall"
                visible: root.column === "prepared"
                title: qsTr("Start Call")
                onClicked: root.startCall()
            }
            Pill {
                objectName: "openCoach"
                visible: root.column === "preparedLive"
                title: qsTr("Open coach")
                onClicked: root.openCoach()
            }
            Text {
                objectName: "prepFailed"
                visible: root.column === "failed" || root.column === "stalled"
                anchors.verticalCenter: parent.verticalCenter
                text: root.column === "stalled" ? qsTr("Prep is taking too long") : qsTr("Prep failed")
                font: Theme.app(10, Font.Medium)
                color: Theme.phError
            }
            Pill {
                objectName: "retry"
                visible: root.column === "failed" || root.column === "stalled"
                title: qsTr("Retry")
                onClicked: root.retry()
            }
            Pill {
                objectName: "reconnect"
                visible: root.column === "reconnect"
                primary: false
                title: qsTr("Reconnect")
                onClicked: root.reconnect()
            }
            Pill {
                objectName: "prepareNow"
                visible: root.column === "prepare"
                title: qsTr("Prepare Now")
                onClicked: root.prepare()
            }
        }
        Text {
            objectName: "prepError"
            visible: root.prepError !== ""
            width: parent.width
            text: root.prepError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.app(11)
            color: Theme.phError
        }
    }
}
