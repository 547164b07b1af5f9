import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas

// Every card of the board: a click anywhere on it toggles its expansion, and
// a pin badge (shown while hovered or pinned) pins it to the top of its
// column. Both live in the canvas store under the tile's id; the tile keeps
// only whether the pointer is over it.
Item {
    id: root

    required property CanvasStore canvas
    property string tileId
    // The masonry's key for this card.
    readonly property string cardId: root.tileId
    readonly property bool isPinned: CanvasText.listHas(root.canvas.pinnedIDs, root.tileId)
    readonly property bool expanded: CanvasText.listHas(root.canvas.expandedIDs, root.tileId)
    readonly property bool hovering: hover.hovered
    default property alias content: holder.data

    // The card's height. A click on the tile toggles its expansion inside
    // the 0.18 s ease-out: the tile moves to the card's new height, the card
    // clipped to it on the way and the tiles below following. Other changes
    // of size (a new frame) take effect at once.
    readonly property real cardHeight: holder.children.length > 0 ? holder.children[0].implicitHeight : 0
    property bool toggling: false
    implicitHeight: root.cardHeight
    clip: resize.running

    Behavior on implicitHeight {
        enabled: root.toggling
        TileToggleAnimation {
            id: resize
        }
    }

    function toggle() {
        root.toggling = true;
        toggleEnd.restart();
        root.canvas.toggleExpanded(root.tileId);
    }

    // How long after a toggle a change of the card's height counts as the
    // toggle's (the card may take a frame to lay itself out again).
    Timer {
        id: toggleEnd
        interval: Math.max(50, CanvasMotion.tileDuration)
        onTriggered: root.toggling = false
    }

    // The card fills the tile, so its background follows the animated height.
    Component.onCompleted: {
        for (let i = 0; i < holder.children.length; ++i)
            holder.children[i].height = Qt.binding(() => root.height);
    }

    MouseArea {
        objectName: "tileClick"
        anchors.fill: parent
        onClicked: root.toggle()
    }

    Item {
        id: holder
        objectName: "tileContent"
        width: root.width
        height: root.height
    }

    HoverHandler {
        id: hover
    }

    PHPlainButton {
        id: badge
        objectName: "pinBadge"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        width: 20
        height: 20
        focusRadius: 10
        visible: root.hovering || root.isPinned
        accessibleName: root.isPinned ? "Unpin from top" : "Pin to top"
        onClicked: root.canvas.togglePinned(root.tileId)

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Theme.alpha(Theme.phCard, 0.92)
            border.width: 1
            border.color: Theme.phBorder
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: root.isPinned ? "pin.fill" : "pin"
            color: root.isPinned ? Theme.phAccent : Theme.phTextSecondary
            size: 11
        }
        ToolTipText {
            shown: badge.containsMouse
            text: badge.accessibleName
        }
    }
}
