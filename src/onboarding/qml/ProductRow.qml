import QtQuick
import Parleyhound.Design

// One product of "What you sell": its name with a chevron when it has
// detail, which a click expands; without detail its short description.
// Its values are a product row of the confirmation step's model.
Column {
    id: root

    required property string name
    required property bool hasDetail
    required property bool isExpanded
    required property string fallback
    required property string summary
    required property string soldTo
    required property string fixes
    required property string outcomes

    signal tap()

    objectName: "product:" + name
    width: parent ? parent.width : implicitWidth
    spacing: 8

    PHPlainButton {
        id: header
        accessibleName: root.name
        enabled: root.hasDetail
        cursorShape: root.hasDetail ? Qt.PointingHandCursor : Qt.ArrowCursor
        width: parent.width
        height: nameText.implicitHeight + 2
        onClicked: root.tap()

        Text {
            id: nameText
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            text: root.name
            font: Theme.app(14, Font.DemiBold)
            color: Theme.phShellBright
            wrapMode: Text.WordWrap
        }
        SymbolIcon {
            visible: root.hasDetail
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 10
            color: Theme.phShellMuted
            rotation: root.isExpanded ? 0 : -90
            Behavior on rotation {
                NumberAnimation { duration: 240; easing.type: Easing.InOutQuad }
            }
        }
    }
    Column {
        objectName: "productDetail"
        visible: root.isExpanded && root.hasDetail
        x: 2
        width: parent.width - 2
        spacing: 8

        Repeater {
            model: [
                { label: "", value: root.summary },
                { label: "Sold to", value: root.soldTo },
                { label: "Fixes", value: root.fixes },
                { label: "So they get", value: root.outcomes }
            ]
            Column {
                required property var modelData
                visible: modelData.value !== ""
                width: parent.width
                spacing: 2
                Text {
                    visible: parent.modelData.label !== ""
                    text: parent.modelData.label
                    font: Theme.app(11)
                    color: Theme.phShellLabel
                }
                Text {
                    width: parent.width
                    text: parent.modelData.value
                    font: Theme.app(13)
                    color: Theme.phShellDim
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
    Text {
        visible: !root.isExpanded && !root.hasDetail && root.fallback !== ""
        width: parent.width
        text: root.fallback
        font: Theme.app(13)
        color: Theme.phShellDim
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
