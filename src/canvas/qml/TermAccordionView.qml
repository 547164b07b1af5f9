import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// One qualification term as an accordion: its title, and while open the
// items gathered for it.
Column {
    id: root

    // {term, title, items: [{id, summary}]}
    property var termGroup: ({})
    property bool isExpanded: false

    signal toggle()

    spacing: 0

    Item {
        width: root.width
        height: header.height + 10
        PHPlainButton {
            id: header
            objectName: "termHeader"
            x: 14
            y: 10
            width: parent.width - 28
            height: headerRow.implicitHeight + 8
            accessibleName: root.termGroup.title ?? ""
            onClicked: root.toggle()
            Rectangle {
                anchors.fill: parent
                radius: 4
                color: Theme.fill
            }
            Item {
                id: headerRow
                x: 12
                width: header.width - 24
                implicitHeight: title.implicitHeight
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    id: title
                    text: root.termGroup.title ?? ""
                    font: Theme.app(16, Font.DemiBold)
                    color: Theme.phShellBright
                }
                SymbolIcon {
                    objectName: "termChevron"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.isExpanded ? "chevron.up" : "chevron.down"
                    color: Theme.phShellChevron
                    size: 10
                }
            }
        }
    }

    Column {
        visible: root.isExpanded
        // The items fade in as the accordion opens (0.2 s ease-in-out).
        opacity: root.isExpanded ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: CanvasMotion.accordionDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: CanvasMotion.easeInOut
            }
        }
        width: root.width
        leftPadding: 14
        rightPadding: 14
        topPadding: 8
        bottomPadding: 12
        spacing: 8
        Repeater {
            model: root.isExpanded ? (root.termGroup.items ?? []) : []
            Row {
                id: item
                required property var modelData
                objectName: "termItem"
                spacing: 8
                Text {
                    width: 10
                    text: "\u2022"
                    font: Theme.app(16)
                    color: Theme.phShellBody
                }
                Text {
                    width: root.width - 28 - 18 - 4
                    text: item.modelData.summary
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font: Theme.app(16)
                    color: Theme.phShellBody
                }
            }
        }
    }
}
