import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The opened cue: its type, full advice and evidence, and two thumbs to rate
// it once. The card changes nothing itself: a thumb asks `feedback`, the
// button `dismiss`; the host feeds the vote back in `state.voted`.
Item {
    id: root

    property var pillState: ({})
    property bool canDismiss: true
    readonly property var frame: root.pillState.frame ?? ({})
    readonly property var voted: root.pillState.voted
    readonly property bool hasVote: root.voted === true || root.voted === false
    readonly property color tint: CanvasText.severityColor(root.frame.severity)

    signal feedback(bool up)
    signal dismiss()

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 28

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.alpha(Theme.phCardInner, 0.6)
        border.width: 1
        border.color: Theme.alpha(Theme.phBorder, 0.6)
    }

    // A thumb; `voted` is the pill's vote (undefined before one).
    component Thumb: PHPlainButton {
        id: thumb
        property bool up
        property var voted
        property color tint
        readonly property bool hasVote: thumb.voted === true || thumb.voted === false
        readonly property bool chosen: thumb.hasVote && thumb.voted === thumb.up
        signal vote(bool up)
        enabled: !thumb.hasVote || thumb.chosen
        width: 26
        height: 26
        accessibleName: thumb.up ? "Thumbs up" : "Thumbs down"
        onClicked: {
            if (!thumb.hasVote)
                thumb.vote(thumb.up);
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: (thumb.up ? "hand.thumbsup" : "hand.thumbsdown") + (thumb.chosen ? ".fill" : "")
            color: thumb.chosen ? thumb.tint : thumb.enabled ? Theme.phShellDim : Theme.alpha(Theme.phShellDim, 0.4)
            size: 14
        }
    }

    Column {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 10

        Item {
            width: column.width
            height: Math.max(typeLabel.height, dismissButton.height)
            Rectangle {
                id: typeLabel
                width: typeText.implicitWidth + 16
                height: typeText.implicitHeight + 8
                radius: height / 2
                color: Theme.alpha(root.tint, 0.15)
                Text {
                    id: typeText
                    objectName: "cueTypeLabel"
                    anchors.centerIn: parent
                    text: CanvasText.cueTypeLabel(root.frame.cue_type)
                    font: Theme.app(11, Font.DemiBold)
                    color: root.tint
                }
            }
            PHPlainButton {
                id: dismissButton
                objectName: "detailDismiss"
                anchors.right: parent.right
                visible: root.canDismiss
                width: 19
                height: 19
                accessibleName: "Dismiss"
                onClicked: root.dismiss()
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "xmark"
                    color: Theme.phShellDim
                    size: 11
                }
                ToolTipText {
                    shown: dismissButton.containsMouse
                    text: "Dismiss"
                }
            }
        }

        Text {
            objectName: "cueDetailText"
            width: column.width
            visible: CanvasText.present(root.frame.detail)
            text: visible ? root.frame.detail : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: 17 + 3
            font: Theme.app(14)
            color: Theme.phShellBody
        }

        Row {
            objectName: "cueEvidenceRow"
            width: column.width
            visible: CanvasText.present(root.frame.evidence)
            spacing: 6
            SymbolIcon {
                name: "quote.opening"
                color: Theme.phTextSecondary
                size: 10
            }
            Text {
                width: column.width - 16
                text: parent.visible ? root.frame.evidence : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.appItalic(12)
                color: Theme.phTextSecondary
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 12
            Thumb {
                objectName: "thumbsUp"
                up: true
                voted: root.voted
                tint: root.tint
                onVote: up => root.feedback(up)
            }
            Thumb {
                objectName: "thumbsDown"
                up: false
                voted: root.voted
                tint: root.tint
                onVote: up => root.feedback(up)
            }
        }
    }
}
