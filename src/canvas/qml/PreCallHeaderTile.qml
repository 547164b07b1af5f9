import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The head of the pre-call section: the company researched and how long ago,
// or that coaching runs from the live call alone.
CanvasTile {
    id: root

    property var pack: ({})
    property bool packEmpty: false
    readonly property var subtitle: CanvasText.headerSubtitle(root.pack.researched_company, root.pack.prepared_at)

    title: "PRE-CALL PREP"
    systemImage: "doc.text.magnifyingglass"
    expanded: true

    content: Component {
        Column {
            spacing: 10
            Text {
                objectName: "precallSubtitle"
                width: parent.width
                visible: root.subtitle !== undefined && root.subtitle !== null
                text: visible ? root.subtitle : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.app(12)
                color: Theme.phTextSecondary
            }
            Row {
                visible: root.packEmpty
                spacing: 8
                width: parent.width
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "hourglass"
                    color: Theme.phTextSecondary
                    size: 13
                }
                Text {
                    width: parent.width - 21
                    text: qsTr("Prep unavailable, coaching live from the call.")
                    wrapMode: Text.Wrap
                    font: Theme.app(13)
                    color: Theme.phTextSecondary
                }
            }
        }
    }
}
