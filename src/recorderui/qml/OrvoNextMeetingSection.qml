import QtQuick
import Parleyhound.Design

// The next meeting with a company met before: how soon, which meeting it is,
// up to two commitments still open with the company and the first line of
// the last meeting's recap. Read-only; shown only while there is a nudge.
Column {
    id: root

    // An OrvoNextMeetingModel.
    property var meeting: null

    visible: meeting !== null && meeting.shown
    height: visible ? implicitHeight : 0
    spacing: 6

    Row {
        width: root.width
        spacing: 5

        SymbolIcon {
            id: calendarSymbol
            anchors.verticalCenter: parent.verticalCenter
            name: "calendar"
            size: 10
            color: Theme.phAccent
        }
        Text {
            objectName: "nextMeetingHeader"
            anchors.verticalCenter: parent.verticalCenter
            width: root.width - calendarSymbol.width - parent.spacing
            text: root.meeting ? root.meeting.header : ""
            font: Theme.app(12, Font.DemiBold)
            color: Theme.phShellBright
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    Text {
        objectName: "nextMeetingCount"
        text: root.meeting ? root.meeting.meetingCount : ""
        font: Theme.app(10, Font.Medium)
        color: Theme.phShellMuted
    }
    Repeater {
        model: root.meeting ? root.meeting.threads : null

        delegate: OrvoMenuBullet {
            required text
            objectName: "nextMeetingThread"
            width: parent ? parent.width : 0
            dotColor: Theme.phShellDim
        }
    }
    OrvoMenuBullet {
        objectName: "nextMeetingRecap"
        visible: root.meeting !== null && root.meeting.recap.length > 0
        width: root.width
        text: root.meeting ? root.meeting.recap : ""
        dotColor: Theme.alpha(Theme.phAccent, 0.6)
    }
}
