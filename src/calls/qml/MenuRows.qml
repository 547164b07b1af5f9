import QtQuick
import QtQuick.Controls

// The items of a menu from `first` on, one per entry of `rows`, made from
// `item` (which takes `index` and `row`) and made anew whenever the rows
// change. The menu keeps the items in the order of the rows.
QtObject {
    id: root

    required property Menu menu
    required property Component item
    property int first: 0
    property var rows: []

    onRowsChanged: refill()
    Component.onCompleted: refill()

    function refill() {
        while (root.menu.count > root.first)
            root.menu.removeItem(root.menu.itemAt(root.first))
        for (let i = 0; i < root.rows.length; ++i)
            root.menu.addItem(root.item.createObject(root.menu, { index: i, row: root.rows[i] }))
    }
}
