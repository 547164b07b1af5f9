import QtQuick
import Parleyhound.Design
import Parleyhound.Widget

// The meeting platform's logo from the widget's artwork, or its symbol in
// the accent colour when there is no artwork for it.
Item {
    id: root

    property var meetingType
    readonly property string logo: MeetingCardRules.logoSource(meetingType)

    implicitWidth: 20
    implicitHeight: 20

    Image {
        objectName: "logoImage"
        anchors.fill: parent
        visible: root.logo.length > 0
        source: root.logo
        sourceSize.width: 40
        sourceSize.height: 40
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    SymbolIcon {
        objectName: "logoSymbol"
        anchors.centerIn: parent
        visible: root.logo.length === 0
        name: MeetingCardRules.platformSymbol(root.meetingType)
        size: 14
        color: Theme.phAccent
    }
}
