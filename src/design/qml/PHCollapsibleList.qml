import QtQuick
import Parleyhound.Design

// A column of cards, one per item of `items` (any list model), made by
// `card` (a Component that gets the row's model data as a delegate does).
// Only the first `initialLimit` show until the user clicks "Show N more";
// then all show, and nothing collapses the list again.
Column {
    id: root

    property var items: null
    property int initialLimit: 3
    property Component card: null
    // Turns true on the button, and only then.
    property bool expanded: false

    readonly property int count: cards.count
    readonly property int hiddenCount: SettingsBlocks.hiddenCount(count, initialLimit, expanded)

    spacing: 10
    add: expanded ? reveal : null

    Transition {
        id: reveal
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: ShellMotion.enterDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: ShellMotion.enterCurve
        }
    }

    Repeater {
        id: cards
        model: root.items
        delegate: root.card
        onItemAdded: (index, item) => {
            item.visible = Qt.binding(() => root.expanded || index < root.initialLimit);
            item.x = Qt.binding(() => (root.width - item.width) / 2);
        }
    }

    PHPlainButton {
        objectName: "showMore"
        width: root.width
        height: label.implicitHeight + 16
        visible: !root.expanded && root.hiddenCount >= 1
        accessibleName: moreText.text
        onClicked: root.expanded = true

        Row {
            id: label
            anchors.centerIn: parent
            spacing: 5

            Text {
                id: moreText
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Show %1 more").arg(root.hiddenCount)
                font: Theme.app(12, Font.Medium)
                color: Theme.phShellBright
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 10
                color: Theme.phShellBright
            }
        }
    }
}
