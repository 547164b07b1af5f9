import QtQuick
import Parleyhound.Design
import Parleyhound.Widget

// The suggested opening line of the call, in quotation marks, for `timeout`
// seconds: a bar along the bottom fills over that time and, when it is full,
// the panel asks its host to dismiss it. A panel that leaves the screen
// earlier never asks.
Item {
    id: root

    property string message
    // Seconds.
    property real timeout: 15
    readonly property real progress: dismissed ? 1 : MeetingCardRules.openerProgress(clock.elapsed, timeout)
    property bool dismissed: false

    signal dismiss

    implicitWidth: 480
    implicitHeight: 220

    ClockTimer {
        id: clock
        interval: 100
        repeat: true
        running: root.visible && !root.dismissed
        onTriggered: {
            if (MeetingCardRules.openerDue(clock.elapsed, root.timeout)) {
                root.dismissed = true;
                root.dismiss();
            }
        }
    }

    Column {
        id: column
        x: 20
        y: 16
        width: root.width - 40
        height: root.height - 16 - 24
        spacing: 24

        Rectangle {
            width: parent.width
            height: 40
            radius: 10
            color: Theme.fill

            Text {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Call Opener"
                font: Theme.app(14, Font.DemiBold)
                color: Theme.phShellBright
            }
        }

        Flickable {
            id: body
            objectName: "openerBody"
            width: parent.width
            height: Math.max(0, parent.height - 40 - parent.spacing)
            contentWidth: width
            contentHeight: openerText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            // The scroll indicator, while the text is taller than the body.
            Rectangle {
                parent: body
                visible: body.contentHeight > body.height
                anchors.right: parent.right
                width: 3
                radius: 1.5
                y: body.visibleArea.yPosition * body.height
                height: body.visibleArea.heightRatio * body.height
                color: Theme.alpha(Theme.phShellDim, 0.5)
            }

            Text {
                id: openerText
                objectName: "openerText"
                width: body.width - 8
                text: MeetingCardRules.quotedOpener(root.message)
                font: Theme.app(16)
                color: Theme.phShellBright
                lineHeightMode: Text.FixedHeight
                lineHeight: fontMetrics.height + 4
                wrapMode: Text.Wrap
            }
        }
    }

    FontMetrics {
        id: fontMetrics
        font: Theme.app(16)
    }

    // The bar, from the leading edge; nothing behind its unfilled part.
    Rectangle {
        objectName: "openerBar"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        height: 4
        width: root.width * root.progress
        color: Theme.phShellBright

        Behavior on width {
            NumberAnimation {
                duration: 100
            }
        }
    }
}
