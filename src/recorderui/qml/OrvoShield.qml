import QtQuick
import Parleyhound.Design

// The recorder's emblem: the product's shield, 32 points whatever `size`,
// centred in a (size + 11) square, with a round badge at its lower right for
// the statuses "done" (a check that pops in once), "error" and "hidden".
// Statuses: idle, armed, recording, paused, processing, done, error, hidden.
Item {
    id: shield

    property string status: "idle"
    property real size: 24
    // Set once a "done" badge has been shown; drives its pop-in.
    property bool popped: false

    readonly property var badges: ({
        done: { symbol: "checkmark", colour: Theme.phSuccess },
        error: { symbol: "exclamationmark", colour: Theme.phShellDim },
        hidden: { symbol: "eye.slash.fill", colour: Theme.phShellDim }
    })
    readonly property var badgeLook: badges[status] ?? null

    implicitWidth: size + 11
    implicitHeight: size + 11

    SymbolIcon {
        objectName: "shieldGlyph"
        anchors.centerIn: parent
        name: "checkmark.shield.fill"
        color: Theme.phAccent
        size: 32
    }

    Rectangle {
        id: badge
        objectName: "shieldBadge"
        visible: shield.badgeLook !== null
        width: 12
        height: 12
        radius: 6
        x: (shield.width - width) / 2 + shield.size / 2
        y: (shield.height - height) / 2 + shield.size / 2 - 1
        color: shield.badgeLook ? shield.badgeLook.colour : "transparent"
        border.color: Theme.phShellCard
        border.width: 1.5
        scale: shield.status === "done" && !shield.popped ? 0.1 : 1
        Behavior on scale {
            NumberAnimation { duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
        }

        SymbolIcon {
            anchors.centerIn: parent
            name: shield.badgeLook ? shield.badgeLook.symbol : ""
            color: "white"
            size: 7
        }
    }

    // The badge is first drawn small, then grows.
    Timer {
        running: shield.status === "done" && !shield.popped
        interval: 0
        onTriggered: shield.popped = true
    }
}
