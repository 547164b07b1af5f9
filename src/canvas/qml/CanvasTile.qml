import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The frame of the collapsible canvas cards: a header (symbol, caption,
// optional hint, a chevron when the card can collapse) above the full body
// or, collapsed, the compact body, on a white card with a hairline border.
Item {
    id: root

    property string title
    property string systemImage
    property var hint: undefined
    property color accent: Theme.phAccent
    property bool expanded: false
    property Component content: null
    // Null: the card never collapses and always shows its full body.
    property Component compact: null

    readonly property bool showsFull: root.expanded || root.compact === null

    implicitWidth: 340
    implicitHeight: stack.implicitHeight + 28

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.phSurface
        border.width: 1
        border.color: Theme.alpha(Theme.phBorder, 0.6)
    }

    Column {
        id: stack
        x: 14
        y: 14
        width: root.width - 28
        spacing: root.showsFull ? 10 : 7

        Row {
            objectName: "tileHeader"
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.systemImage
                color: root.accent
                size: 12
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                font: Theme.tracked(Theme.displayAt(12), 0.6)
                color: Theme.phTextSecondary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.hint !== undefined && root.hint !== null
                text: visible ? root.hint : ""
                font: Theme.app(10)
                color: Theme.phTextDisabled
            }
            SymbolIcon {
                objectName: "tileChevron"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.compact !== null
                name: "chevron.down"
                color: Theme.phTextDisabled
                size: 8
                rotation: root.expanded ? 180 : 0
                Behavior on rotation {
                    TileToggleAnimation {}
                }
            }
        }

        Loader {
            width: stack.width
            sourceComponent: root.showsFull ? root.content : root.compact
        }
    }
}
