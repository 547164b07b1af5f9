import QtQuick
import QtQuick.Controls

// The items of a menu from `first` on, one per row of `model` (a list model
// with `count` and `get(row)`), made from `item` (which takes `index` and
// `row`). When the rows change the items that stay take their new row in
// place and only the count changes, so the item being chosen (whose choice
// may change the rows) lives on and the menu closes as usual. The menu keeps
// the items in the order of the rows.
QtObject {
    id: root

    required property Menu menu
    required property Component item
    property int first: 0
    property var model: null

    onModelChanged: refill()
    Component.onCompleted: refill()

    property Connections rowChanges: Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onCountChanged() {
            root.refill()
        }
        function onDataChanged() {
            root.refill()
        }
        function onModelReset() {
            root.refill()
        }
    }

    function refill() {
        const source = root.model
        const wanted = source ? source.count : 0
        while (root.menu.count - root.first > wanted)
            root.menu.removeItem(root.menu.itemAt(root.menu.count - 1))
        for (let i = 0; i < wanted; ++i) {
            const row = source.get(i)
            const at = root.first + i
            if (at < root.menu.count) {
                const existing = root.menu.itemAt(at)
                existing.index = i
                existing.row = row
            } else {
                root.menu.addItem(root.item.createObject(root.menu.contentItem, { index: i, row: row }))
            }
        }
    }
}
