import QtQuick
import Parleyhound.Design

// Three level bars for the newest input level (0 for none). Bar i covers the level band [0, .33], [.33, .66], [.66, 1] with the
// gain .7, 1, .9; a bar whose band is not reached rests at the base height,
// narrowed and faint.
Row {
    id: wave

    property real level: 0
    property real maxHeight: 16

    readonly property real baseHeight: 0.4 * maxHeight
    readonly property real barWidth: Math.max(0.28 * maxHeight, 3)
    readonly property var bands: [[0, 0.33], [0.33, 0.66], [0.66, 1.0]]
    readonly property var gains: [0.7, 1.0, 0.9]
    readonly property var colours: [Theme.phAccent, Theme.alpha(Theme.phAccent, 0.7), Theme.alpha(Theme.phAccent, 0.45)]

    height: maxHeight
    spacing: 2

    Repeater {
        model: 3

        Item {
            id: slot
            required property int index
            readonly property real fill: {
                const band = wave.bands[index];
                if (wave.level <= band[0])
                    return 0;
                return Math.min(1, Math.max(0, (wave.level - band[0]) / (band[1] - band[0])));
            }
            width: wave.barWidth
            height: wave.maxHeight

            Rectangle {
                objectName: "glow" + slot.index
                anchors.centerIn: bar
                width: bar.width + 6
                height: bar.height + 6
                radius: width / 2
                color: wave.colours[slot.index]
                opacity: slot.fill > 0.5 ? 0.25 : 0
                Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
            }
            Rectangle {
                id: bar
                objectName: "bar" + slot.index
                anchors.centerIn: parent
                width: wave.barWidth
                height: Math.min(wave.maxHeight, Math.max(wave.baseHeight,
                    wave.baseHeight + slot.fill * wave.gains[slot.index] * (wave.maxHeight - wave.baseHeight)))
                radius: width / 2
                color: wave.colours[slot.index]
                opacity: slot.fill > 0 ? Math.max(slot.fill, 0.6) : 0.3
                transform: Scale {
                    origin.x: bar.width / 2
                    xScale: slot.fill > 0 ? 1 : 0.7
                    Behavior on xScale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
                }
                Behavior on height { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
                Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
            }
        }
    }
}
