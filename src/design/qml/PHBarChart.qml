import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// Horizontal bars, one row per item: a caption line (label and value) over a
// rounded track filled in proportion to the largest value (at least 1).
Column {
    id: root

    // { label, value } per bar, top to bottom ("data" is taken by Item).
    property var bars: []
    // A word after every value ("calls"); empty for a bare number.
    property string unit
    readonly property real maxValue: Kit.barMaxValue(bars.map(b => b.value))

    spacing: 9
    width: 320

    Repeater {
        model: root.bars

        Column {
            id: bar

            required property var modelData

            width: root.width
            spacing: 4

            RowLayout {
                width: parent.width
                spacing: 8

                Text {
                    Layout.fillWidth: true
                    text: bar.modelData.label ?? ""
                    font: Theme.app(12)
                    color: Theme.phShellBody
                    elide: Text.ElideRight
                }
                Item {
                    Layout.minimumWidth: 6
                }
                TabularText {
                    text: Kit.barValueCaption(bar.modelData.value, root.unit)
                    font: Theme.appDigits(11)
                    color: Theme.phShellDim
                }
            }

            Item {
                width: parent.width
                height: 6

                Rectangle {
                    width: parent.width
                    height: 6
                    radius: 3
                    color: Theme.fill
                }
                Rectangle {
                    objectName: "barFill"
                    width: Kit.barFillWidth(bar.modelData.value, root.maxValue, parent.width)
                    height: 6
                    radius: Math.min(3, width / 2)
                    color: Theme.ink
                }
            }
        }
    }
}
