import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The active coaching cue in one row: severity bar, type icon, headline and
// a chevron for its detail. An urgent cue offers a dismiss button once it has
// been shown for 5 s; a research cue waiting for its finding shimmers. The
// pill changes nothing itself: a click asks `tap`, the button `dismiss`.
PHPlainButton {
    id: root

    // {frame, expanded, voted} as the live-call state gives it.
    property var pillState: ({})
    // Whether the host takes dismissals at all.
    property bool canDismiss: true
    property bool graceElapsed: false
    property bool animateDismiss: false

    readonly property var frame: root.pillState.frame ?? ({})
    readonly property color tint: CanvasText.severityColor(root.frame.severity)
    readonly property bool researching: root.frame.cue_type === "research"
        && (root.frame.detail === undefined || root.frame.detail === null)
    readonly property bool showsDismiss: root.canDismiss && root.frame.severity === "urgent" && root.graceElapsed
    // The grace belongs to a cue: one with an id keeps it across re-sends of
    // that id; every pill of a cue without an id starts its own.
    readonly property string graceKey: root.frame.id ? "id:" + root.frame.id : "shown:" + root.pillState.shownAt

    signal tap()
    signal dismiss()

    accessibleName: headline.text
    implicitWidth: 360
    implicitHeight: row.implicitHeight + 20
    onClicked: root.tap()

    onGraceKeyChanged: {
        root.graceElapsed = false;
        grace.restart();
    }

    ClockTimer {
        id: grace
        interval: 5000
        running: true
        onTriggered: {
            // Only the end of the wait fades the button in; a new cue hides
            // it at once, and a change of severity shows or hides it at once.
            root.animateDismiss = true;
            root.graceElapsed = true;
            root.animateDismiss = false;
        }
    }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 10
        color: Theme.alpha(root.tint, 0.12)
        clip: true
        ShimmerModifier {
            objectName: "pillShimmer"
            visible: root.researching
        }
    }

    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 24
        spacing: 10
        Rectangle {
            width: 3
            height: row.height
            radius: 2
            color: root.tint
        }
        SymbolIcon {
            objectName: "pillSymbol"
            anchors.verticalCenter: parent.verticalCenter
            name: CanvasText.cueSymbol(root.frame.cue_type)
            color: root.tint
            size: 14
        }
        Text {
            id: headline
            objectName: "pillHeadline"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 3 - 14 - 12 - (dismissButton.visible ? dismissButton.width + 10 : 0) - 40
            text: CanvasText.cueHeadline(root.frame.pill, root.frame.text)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Theme.app(15, Font.Medium)
            color: Theme.phShellBright
        }
        PHPlainButton {
            id: dismissButton
            objectName: "pillDismiss"
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            visible: opacity > 0
            opacity: root.showsDismiss ? 1 : 0
            accessibleName: "Dismiss"
            onClicked: root.dismiss()
            Behavior on opacity {
                enabled: root.animateDismiss
                TileToggleAnimation {}
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: "xmark"
                color: Theme.phShellDim
                size: 10
            }
            ToolTipText {
                shown: dismissButton.containsMouse
                text: "Dismiss"
            }
        }
        SymbolIcon {
            objectName: "pillChevron"
            anchors.verticalCenter: parent.verticalCenter
            name: root.pillState.expanded ? "chevron.up" : "chevron.down"
            color: Theme.phShellChevron
            size: 10
        }
    }
}
