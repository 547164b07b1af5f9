import QtQuick
import Parleyhound.Calls
import Parleyhound.Design

// One row of the calls list: symbol tile, title, subtitle and the "Team"
// badge of backend calls. A click selects it; a stored meeting's row opens
// its menu on a right click.
PHPlainButton {
    id: row

    required property CallsViewState viewState
    required property string rowId
    required property string title
    required property string subtitle
    required property string symbol
    required property string badge
    required property bool local
    required property bool hasSummary

    readonly property bool selected: viewState.selectedRowId === rowId

    signal menuRequested(string rowId, Item item)

    objectName: "callRow:" + rowId
    height: 54
    activeFocusOnTab: false
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    accessibleName: title
    onClicked: mouse => {
        viewState.select(rowId)
        if (mouse && mouse.button === Qt.RightButton && local)
            menuRequested(rowId, row)
    }

    Rectangle {
        x: 6
        width: parent.width - 12
        height: parent.height
        radius: 9
        color: row.selected ? Theme.alpha(Theme.phShellBright, 0.18) : "transparent"
        border.width: 1
        border.color: row.selected ? Theme.alpha(Theme.phShellBright, 0.3) : "transparent"

        Rectangle {
            id: tile
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            radius: 8
            color: Theme.alpha(Theme.phShellBright, 0.18)
            SymbolIcon {
                anchors.centerIn: parent
                name: row.symbol
                size: 13
                color: Theme.phShellBright
            }
        }
        Column {
            anchors.left: tile.right
            anchors.leftMargin: 11
            anchors.right: badgeItem.visible ? badgeItem.left : parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: row.title
                font: Theme.app(13)
                color: Theme.phShellBright
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                width: parent.width
                text: row.subtitle
                font: Theme.app(11)
                color: Theme.phShellDim
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        ShellBadge {
            id: badgeItem
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: row.badge.length > 0
            text: row.badge
        }
    }
}
