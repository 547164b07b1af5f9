import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// How much of the talking the user does: over the recent window and over the
// whole call.
CanvasTile {
    id: root

    property var update: ({})
    readonly property var windowShare: root.update.rep_share_window
    readonly property var totalShare: root.update.rep_share_total

    title: "TALK RATIO"
    systemImage: "waveform"
    hint: "you vs prospect"
    accent: Theme.phAccent

    component ShareRow: Column {
        id: group
        property string caption
        property bool emphasized
        property var share
        property real meterHeight
        spacing: 4
        Item {
            width: group.width
            height: captionText.implicitHeight
            Text {
                id: captionText
                text: group.caption
                font: Theme.app(group.emphasized ? 12 : 11, Font.Medium)
                color: group.emphasized ? Theme.phTextSecondary : Theme.phTextDisabled
            }
            Text {
                anchors.right: parent.right
                text: CanvasText.shareText(group.share)
                font: Theme.appDigits(group.emphasized ? 12 : 11, Font.Medium)
                color: group.share === undefined || group.share === null ? Theme.phTextDisabled
                    : group.emphasized ? Theme.phText : Theme.phTextSecondary
            }
        }
        ShareMeter {
            width: group.width
            share: group.share
            meterHeight: group.meterHeight
        }
    }

    content: Component {
        Column {
            spacing: 10
            ShareRow {
                width: parent.width
                caption: CanvasText.windowLabel(root.update.window_s)
                emphasized: true
                share: root.windowShare
                meterHeight: 8
            }
            ShareRow {
                width: parent.width
                caption: "Whole call"
                emphasized: false
                share: root.totalShare
                meterHeight: 4
            }
        }
    }
    compact: Component {
        Item {
            implicitHeight: Math.max(6, percent.implicitHeight)
            ShareMeter {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - percent.implicitWidth - 8
                share: root.windowShare
                meterHeight: 6
            }
            Text {
                id: percent
                objectName: "talkShare"
                anchors.right: parent.right
                text: CanvasText.shareText(root.windowShare)
                font: Theme.appDigits(11, Font.Medium)
                color: root.windowShare === undefined || root.windowShare === null ? Theme.phTextDisabled
                                                                                     : Theme.phTextSecondary
            }
        }
    }
}
