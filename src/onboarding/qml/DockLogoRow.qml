import QtQuick
import Parleyhound.Design

// A company in the dock: its logo, its name on one line and a tag ("you",
// "rival") at the trailing edge.
Item {
    id: root

    property string url
    property string name
    property string tag

    width: parent ? parent.width : implicitWidth
    implicitHeight: 24

    BrandLogoView {
        id: logo
        domainOrURL: root.url
        name: root.name
        size: 24
        cornerRadius: 5
    }
    Text {
        x: 33
        width: parent.width - x - tagText.implicitWidth - 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        font: Theme.app(13, Font.Medium)
        color: Theme.phShellBright
        elide: Text.ElideRight
    }
    Text {
        id: tagText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.tag.toUpperCase()
        font: Theme.tracked(Theme.app(10, Font.DemiBold), 0.3)
        color: Theme.phShellLabel
    }
}
