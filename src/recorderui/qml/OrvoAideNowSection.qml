import QtQuick
import Parleyhound.Design

// "What matters now": the owed items as the ranking ordered them, each the
// commitment over its evidence. Nothing at all (no heading, no height) when
// there are none.
Column {
    id: root

    // An OrvoAideItemsModel: rows with `text` and `evidence`.
    property var items: null
    readonly property int itemCount: items ? items.count : 0

    visible: itemCount > 0
    height: visible ? implicitHeight : 0
    spacing: 7

    Row {
        spacing: 5

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "flag"
            size: 10
            color: Theme.phAccent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("What matters now")
            font: Theme.app(12, Font.DemiBold)
            color: Theme.phShellBright
        }
    }

    Repeater {
        model: root.items

        delegate: Column {
            id: row

            required property string text
            required property string evidence

            width: parent ? parent.width : 0
            spacing: 2

            OrvoMenuBullet {
                width: row.width
                text: row.text
                textColor: Theme.phShellBright
                dotColor: Theme.alpha(Theme.phAccent, 0.6)
                objectName: "aideItemText"
            }
            Text {
                x: 9
                width: row.width - 9
                text: row.evidence
                font: Theme.app(10)
                color: Theme.phShellMuted
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
