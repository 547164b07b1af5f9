import QtQuick
import Parleyhound.Design

// A load that failed, told as such and never as emptiness: the warning mark,
// what did not load, why in one sentence, and a plain button that asks again.
// Centred in the width it is given; `compact` lays it out on one side for a
// strip inside a list that still shows what it holds.
Column {
    id: root

    property string title
    // Why, in the client's one sentence.
    property string message
    property string buttonTitle: qsTr("Try again")
    property bool compact: false

    signal retry

    // The width inside the paddings, which the column adds to its children's x.
    readonly property real innerWidth: width - leftPadding - rightPadding
    // In a strip the sentence and the button line up with the title, past the mark.
    readonly property real indent: compact ? 18 : 0

    spacing: compact ? 4 : 8
    topPadding: compact ? 10 : 0
    bottomPadding: compact ? 10 : 0

    SymbolIcon {
        visible: !root.compact
        x: (root.innerWidth - width) / 2
        name: "exclamationmark.triangle"
        size: 26
        color: Theme.phError
    }
    Row {
        x: root.compact ? 0 : (root.innerWidth - width) / 2
        spacing: 6
        SymbolIcon {
            visible: root.compact
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.triangle"
            size: 12
            color: Theme.phError
        }
        Text {
            objectName: "loadFailureTitle"
            width: Math.min(implicitWidth, root.innerWidth - (root.compact ? 18 : 0))
            text: root.title
            font: root.compact ? Theme.app(12, Font.DemiBold) : Theme.app(15, Font.DemiBold)
            color: Theme.phShellBright
            wrapMode: Text.Wrap
            horizontalAlignment: root.compact ? Text.AlignLeft : Text.AlignHCenter
        }
    }
    Text {
        objectName: "loadFailureMessage"
        x: root.indent
        width: root.innerWidth - root.indent
        visible: text.length > 0
        text: root.message
        font: Theme.app(12)
        color: Theme.phShellBody
        wrapMode: Text.Wrap
        horizontalAlignment: root.compact ? Text.AlignLeft : Text.AlignHCenter
    }
    Item {
        x: root.indent
        width: root.innerWidth - root.indent
        height: retryButton.height + 4

        PHPlainButton {
            id: retryButton
            objectName: "loadFailureRetry"
            x: root.compact ? 0 : (parent.width - width) / 2
            y: 4
            width: retryLabel.implicitWidth
            height: retryLabel.implicitHeight
            accessibleName: root.buttonTitle
            onClicked: root.retry()

            Text {
                id: retryLabel
                text: root.buttonTitle
                font: Theme.app(12, Font.DemiBold)
                color: Theme.phShellBright
            }
        }
    }
}
