import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// A collapsible card: a header line with a chevron toggle, the title and an
// optional accessory, and a body (the children) shown while open.
Rectangle {
    id: root

    property string title
    property Component trailing: null
    property bool defaultOpen: true
    property bool open: true
    default property alias content: body.data

    Component.onCompleted: open = defaultOpen

    implicitWidth: 320
    implicitHeight: header.height + (open ? body.height : 0)
    clip: true
    color: Theme.phShellCard
    radius: 10
    border.width: 1
    border.color: Theme.phHair

    Behavior on implicitHeight {
        HoverNumberAnimation {}
    }

    RowLayout {
        id: header
        x: 10
        width: root.width - 22
        height: implicitHeight + 18
        spacing: 6

        PHPlainButton {
            objectName: "toggle"
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            accessibleName: (root.open ? qsTr("Collapse ") : qsTr("Expand ")) + root.title
            onClicked: root.open = !root.open

            SymbolIcon {
                anchors.centerIn: parent
                name: root.open ? "chevron.down" : "chevron.right"
                size: 9
                color: Theme.phShellChevron
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.title
            font: Theme.app(11)
            color: Theme.phShellLabel
            elide: Text.ElideRight
        }
        Loader {
            sourceComponent: root.trailing
            active: root.trailing !== null
        }
    }

    Column {
        id: body
        x: 10
        y: header.height
        width: root.width - 20
        spacing: 8
        bottomPadding: 10
        opacity: root.open ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            HoverNumberAnimation {}
        }
    }
}
