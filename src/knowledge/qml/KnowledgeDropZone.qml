import QtQuick
import QtQuick.Shapes
import Parleyhound.Design

// The card's body without rows: the empty knowledge base with its "Choose
// Files" button, or a search without a match.
Item {
    id: root

    property bool searching
    property bool chooseEnabled: true

    signal choose

    objectName: "knowledgeDropZone"
    implicitHeight: zone.height + 88

    Rectangle {
        id: zone
        anchors.horizontalCenter: parent.horizontalCenter
        y: 44
        width: Math.min(420, root.width - 40)
        height: column.implicitHeight + 60
        radius: 16
        color: Theme.fill

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Theme.phHair
                strokeWidth: 1
                fillColor: "transparent"
                strokeStyle: ShapePath.DashLine
                dashPattern: [5, 4]
                capStyle: ShapePath.FlatCap
                startX: 16.5
                startY: 0.5
                PathLine { x: zone.width - 16.5; y: 0.5 }
                PathArc { x: zone.width - 0.5; y: 16.5; radiusX: 16; radiusY: 16 }
                PathLine { x: zone.width - 0.5; y: zone.height - 16.5 }
                PathArc { x: zone.width - 16.5; y: zone.height - 0.5; radiusX: 16; radiusY: 16 }
                PathLine { x: 16.5; y: zone.height - 0.5 }
                PathArc { x: 0.5; y: zone.height - 16.5; radiusX: 16; radiusY: 16 }
                PathLine { x: 0.5; y: 16.5 }
                PathArc { x: 16.5; y: 0.5; radiusX: 16; radiusY: 16 }
            }
        }

        Column {
            id: column
            x: 24
            y: 30
            width: parent.width - 48
            spacing: 5

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 36
                radius: 11
                color: Theme.alpha(Theme.phShellBright, 0.16)

                SymbolIcon {
                    anchors.centerIn: parent
                    name: root.searching ? "magnifyingglass" : "doc.badge.arrow.up"
                    size: 17
                    color: Theme.phShellBright
                }
            }
            Item {
                width: 1
                height: 8
            }
            Text {
                objectName: "knowledgeDropZoneTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.searching ? qsTr("No files match that search") : qsTr("Drop files to build your knowledge base")
                font: Theme.app(13, Font.Medium)
                color: Theme.phShellBright
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "knowledgeDropZoneHint"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 270)
                horizontalAlignment: Text.AlignHCenter
                text: root.searching ? qsTr("Try a shorter search, or clear it to see every file.")
                                     : qsTr("PDF or TXT up to 25 MB. Indexed in a few seconds.")
                font: Theme.app(12)
                color: Theme.phShellLabel
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize + 6
            }
            Item {
                visible: !root.searching
                width: 1
                height: 14
            }
            ShellPrimaryButton {
                objectName: "knowledgeChooseFiles"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !root.searching
                enabled: root.chooseEnabled
                title: qsTr("Choose Files")
                onClicked: root.choose()
            }
        }
    }
}
