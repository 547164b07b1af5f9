import QtQuick
import QtQuick.Controls.Basic
import Parleyhound.Design

// One short tip from the live coach in a fixed-height panel: a title bar,
// the tip in quotation marks and a bar along the bottom that fills while the
// tip's time runs out. When the time is up the panel asks `dismiss` once; a
// panel taken off screen earlier never asks.
Item {
    id: root

    property string message
    // Seconds on show.
    property real timeout: 15
    // The share of the bar that is filled, 0 to 1.
    readonly property real progress: root.timeout > 0 ? Math.min(1, ticker.elapsed / (root.timeout * 1000)) : 1
    property bool dismissed: false

    signal dismiss()

    implicitWidth: 400
    implicitHeight: 160

    ClockTimer {
        id: ticker
        objectName: "tipTicker"
        interval: 100
        repeat: true
        running: root.visible && !root.dismissed
    }
    ClockTimer {
        id: dismissal
        objectName: "tipDismissal"
        interval: Math.round(root.timeout * 1000)
        running: root.visible && !root.dismissed
        onTriggered: {
            root.dismissed = true;
            root.dismiss();
        }
    }

    Column {
        x: 20
        y: 16
        width: root.width - 40
        height: root.height - 16 - 24
        spacing: 24

        Rectangle {
            objectName: "tipTitleBar"
            width: parent.width
            height: 40
            radius: 10
            color: Theme.fill
            Text {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Quick Tip")
                font: Theme.app(14, Font.DemiBold)
                color: Theme.phShellBright
            }
        }

        ScrollView {
            width: parent.width
            height: parent.height - 40 - 24
            ScrollBar.vertical.policy: ScrollBar.AsNeeded
            Text {
                objectName: "tipMessage"
                width: root.width - 40
                text: "\u201C" + root.message + "\u201D"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: 20 + 4
                font: Theme.app(16)
                color: Theme.phShellBright
            }
        }
    }

    Rectangle {
        objectName: "tipProgress"
        anchors.bottom: parent.bottom
        width: root.width * root.progress
        height: 4
        color: Theme.phShellBright
    }
}
