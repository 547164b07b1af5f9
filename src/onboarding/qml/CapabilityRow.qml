import QtQuick
import Parleyhound.Design

// One readiness row: its status mark (a check when armed, a half ring when
// part of the way, an empty ring when not yet), the name with a have/want
// counter when partial, the promise and, when offered, the step that unlocks it.
Item {
    id: root

    required property string capabilityId
    required property string name
    required property string promise
    required property string capabilityState
    required property int have
    required property int want
    required property string unlock

    objectName: "capability:" + capabilityId
    implicitHeight: row.implicitHeight

    Row {
        id: row
        width: parent.width
        spacing: 11

        Item {
            width: 18
            height: 18
            y: 1

            Rectangle {
                anchors.fill: parent
                radius: 9
                visible: root.capabilityState === "armed"
                color: Theme.alpha(Theme.phSuccess, 0.15)
                Text {
                    anchors.centerIn: parent
                    text: "\u2713"
                    font.pixelSize: 10
                    font.bold: true
                    color: Theme.phSuccessText
                }
            }
            Canvas {
                id: ring
                anchors.fill: parent
                visible: root.capabilityState !== "armed"
                property string mark: root.capabilityState
                onMarkChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    ctx.lineWidth = 1.5;
                    ctx.strokeStyle = root.capabilityState === "partial" ? Theme.phShellMuted : Theme.phHair;
                    ctx.beginPath();
                    ctx.arc(9, 9, 8, 0, 2 * Math.PI);
                    ctx.stroke();
                    if (root.capabilityState === "partial") {
                        ctx.strokeStyle = Theme.phShellBright;
                        ctx.beginPath();
                        ctx.arc(9, 9, 8, -Math.PI / 2, Math.PI / 2);
                        ctx.stroke();
                    }
                }
            }
        }

        Column {
            width: row.width - 18 - row.spacing
            spacing: 3

            Row {
                spacing: 6
                Text {
                    text: root.name
                    font: Theme.app(13, Font.DemiBold)
                    color: root.capabilityState === "armed" ? Theme.phShellBright : Theme.phShellBody
                }
                Text {
                    objectName: "counter"
                    visible: root.capabilityState === "partial"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.have + "/" + root.want
                    font: Theme.app(11, Font.DemiBold)
                    color: Theme.phShellMuted
                }
            }
            Text {
                width: parent.width
                text: root.promise
                font: Theme.app(12)
                color: Theme.phShellDim
                wrapMode: Text.WordWrap
            }
            Text {
                width: parent.width
                visible: root.unlock.length > 0
                text: root.unlock
                font: Theme.app(12)
                color: Theme.phAccent
                wrapMode: Text.WordWrap
            }
        }
    }
}
