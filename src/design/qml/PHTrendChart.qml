import QtQuick
import Parleyhound.Design

// Line series over a plot of fixed height, with a legend above, three
// gridlines inside and category labels under it. The scale runs from 0 to
// the largest value (at least 1).
Column {
    id: root

    property var labels: []
    // { name, data: [numbers] } per series, drawn in order.
    property var series: []
    property real plotHeight: 140
    readonly property var seriesPalette: [Theme.ink, Theme.inkSecondary, Theme.inkTertiary]
    readonly property real maxValue: Kit.trendMaxValue(series.map(s => s.data ?? []))

    spacing: 10
    width: 360

    Row {
        objectName: "legend"
        spacing: 14
        height: Math.max(childrenRect.height, 1)

        Repeater {
            model: root.series

            Row {
                id: entry

                required property int index
                required property var modelData

                spacing: 6

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 2
                    radius: 1
                    color: root.seriesPalette[entry.index % 3]
                }
                Text {
                    text: entry.modelData.name ?? ""
                    font: Theme.app(11)
                    color: Theme.phShellDim
                }
            }
        }
    }

    Item {
        id: plot
        objectName: "plot"
        width: root.width
        height: root.plotHeight

        Repeater {
            model: 3

            Rectangle {
                required property int index

                y: index * (plot.height - 1) / 2
                width: plot.width
                height: 1
                color: Theme.phHair
            }
        }

        Repeater {
            model: root.series

            Polyline {
                required property int index
                required property var modelData

                anchors.fill: parent
                color: root.seriesPalette[index % 3]
                points: Kit.trendPoints(modelData.data ?? [], root.maxValue, plot.width, plot.height)
            }
        }
    }

    Row {
        width: root.width

        Repeater {
            model: root.labels

            Text {
                required property var modelData

                width: root.width / Math.max(1, root.labels.length)
                text: modelData
                font: Theme.app(10)
                color: Theme.phShellDim
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
