import QtQuick
import Parleyhound.Design
import Parleyhound.Widget

// One attendee as a round avatar with the initial of its name (or e-mail),
// outlined and starred when it organizes the meeting; hovering shows its name
// and e-mail above it, opening to the right for the first of several.
Item {
    id: root

    // The attendee, as MeetingCardRules takes it.
    property var attendee
    property bool isOrganizer: false
    property int position: 0
    property int totalCount: 1
    property bool isHovered: hover.hovered

    readonly property string initial: MeetingCardRules.avatarInitial(attendee)
    readonly property string displayName: MeetingCardRules.displayName(attendee)
    readonly property bool opensRight: position === 0 && totalCount >= 2

    implicitWidth: 36
    implicitHeight: 36
    z: isHovered ? 10 : 0

    HoverHandler {
        id: hover
    }

    Rectangle {
        id: circle
        anchors.fill: parent
        radius: width / 2
        color: Theme.fill
        border.width: 1.5
        border.color: root.isOrganizer ? Theme.phShellDim : Theme.phHair

        Text {
            objectName: "avatarInitial"
            anchors.centerIn: parent
            visible: root.initial.length > 0
            text: root.initial
            font: Theme.app(13, Font.Medium)
            color: Theme.phShellBright
        }
    }

    OrganizerBadge {
        visible: root.isOrganizer
        // On the top-trailing corner, 2 right and 2 up.
        x: root.width - width + 2
        y: -2
    }

    Rectangle {
        id: tooltip
        objectName: "avatarTooltip"
        enabled: false
        z: 10
        opacity: root.isHovered ? 1 : 0
        visible: opacity > 0
        x: root.opensRight ? 0 : (root.width - width) / 2
        y: -44
        width: tipColumn.implicitWidth + 16
        height: tipColumn.implicitHeight + 12
        radius: 6
        color: Theme.phAccent

        Behavior on opacity {
            NumberAnimation {
                duration: 150
                easing.type: Easing.InOutQuad
            }
        }

        // The shadow: black at 0.3, 2 down.
        Rectangle {
            z: -1
            x: 0
            y: 2
            width: parent.width
            height: parent.height
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.3)
        }

        Column {
            id: tipColumn
            x: 8
            y: 6
            spacing: 2

            Text {
                text: root.displayName
                font: Theme.app(11, Font.DemiBold)
                color: "white"
            }
            Text {
                text: MeetingCardRules.email(root.attendee)
                font: Theme.app(10)
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
    }
}
