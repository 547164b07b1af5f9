import QtQuick
import Parleyhound.Design

// The seller's company at the head of a dock card: logo and name in the
// display face.
Row {
    id: root

    property string url
    property string name
    property real logoSize: 28
    property real cornerRadius: 6
    property real nameSize: 17

    spacing: 10

    BrandLogoView {
        domainOrURL: root.url
        name: root.name
        size: root.logoSize
        cornerRadius: root.cornerRadius
    }
    Text {
        objectName: "dockCompanyName"
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        font: Theme.displayAt(root.nameSize)
        color: Theme.phShellBright
        elide: Text.ElideRight
    }
}
