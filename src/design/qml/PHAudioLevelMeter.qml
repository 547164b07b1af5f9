import QtQuick
import Parleyhound.Design

// A row of rounded bars whose heights follow an audio level (0 to 1), each
// with its own emphasis, settling one after another from the leading end.
Item {
    id: root

    property real level: 0
    property int barCount: 5
    property real barWidth: 3
    property real barSpacing: 2
    property real maxHeight: 24
    property color color: Theme.ink

    implicitWidth: Math.max(0, barCount * barWidth + (barCount - 1) * barSpacing)
    implicitHeight: maxHeight

    Row {
        anchors.verticalCenter: parent.verticalCenter
        height: root.maxHeight
        spacing: root.barSpacing

        Repeater {
            model: Math.max(0, root.barCount)

            Rectangle {
                required property int index

                anchors.verticalCenter: parent.verticalCenter
                width: root.barWidth
                height: Kit.meterBarHeight(index, root.level, root.maxHeight)
                radius: root.barWidth / 2
                color: root.color

                Behavior on height {
                    NumberAnimation {
                        duration: Kit.meterBarDurationMs(index)
                        easing.type: Easing.InOutQuad
                    }
                }
            }
        }
    }
}
