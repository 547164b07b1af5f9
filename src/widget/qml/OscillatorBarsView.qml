import QtQuick
import Parleyhound.Design
import Parleyhound.Widget

// Three bars that rise with the microphone level, each over its own band of
// the level (WidgetRules.levelBar), so a louder voice lights them in turn.
Row {
    id: root

    property real level: 0
    property var barColors: [Theme.phAccent, Theme.alpha(Theme.phAccent, 0.7), Theme.alpha(Theme.phAccent, 0.45)]
    property real baseHeight: 8
    property real maxHeight: 20
    property real barWidth: 5
    property real barSpacing: 2

    spacing: barSpacing
    height: maxHeight

    Repeater {
        model: 3
        Rectangle {
            id: bar
            required property int index
            readonly property var look: WidgetRules.levelBar(bar.index, root.level, root.baseHeight, root.maxHeight,
                                                             root.barColors)
            objectName: "levelBar" + bar.index
            anchors.verticalCenter: parent.verticalCenter
            width: root.barWidth
            height: bar.look.height
            radius: root.barWidth / 2
            color: bar.look.colour
            opacity: bar.look.opacity
            transform: Scale {
                origin.x: root.barWidth / 2
                xScale: bar.look.widthScale
            }

            // The glow of a well-lit bar.
            Rectangle {
                anchors.centerIn: parent
                width: parent.width + 4
                height: parent.height + 4
                radius: width / 2
                z: -1
                visible: bar.look.glow
                color: Theme.alpha(bar.look.colour, 0.25)
            }

            Behavior on height { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
            Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
        }
    }
}
