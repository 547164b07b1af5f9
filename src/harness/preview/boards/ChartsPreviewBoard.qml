import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.Preview

// The design system's data components as an insights screen would lay them
// out over fixed figures: four key figures, a two-series trend, a bar chart
// and a table of objections with an answer badge per row. Nothing reacts to
// input but the components' own hover; a row tap does nothing.
Rectangle {
    id: root

    readonly property ChartsPreviewData fixtures: ChartsPreviewData {}
    readonly property var badgeLevels: ({
            agreed: ShellBadge.Agreed,
            atRisk: ShellBadge.AtRisk,
            failed: ShellBadge.Failed,
            neutral: ShellBadge.Neutral
        })
    // The objections table's columns; the badge column is the last.
    readonly property var objectionColumns: [
        { label: "What they raised", alignment: Text.AlignLeft, tabular: false, quiet: false },
        { label: "Heard", width: 62, alignment: Text.AlignRight, tabular: true, quiet: false },
        { label: "Accounts", width: 74, alignment: Text.AlignRight, tabular: true, quiet: false },
        { label: "Last heard", width: 92, alignment: Text.AlignLeft, tabular: false, quiet: true },
        { label: "Answer", width: 132, alignment: Text.AlignLeft, tabular: false, quiet: false }
    ]

    // A row's text in a text column; none past the fourth.
    function objectionText(row, column) {
        switch (column) {
        case 0:
            return row.text;
        case 1:
            return String(row.heard);
        case 2:
            return String(row.accounts);
        case 3:
            return row.last;
        default:
            return "";
        }
    }

    implicitWidth: 1000
    implicitHeight: 780
    color: Theme.phShellDesk

    ScrollView {
        id: scroller

        objectName: "chartsBoardScroller"
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Column {
            id: column

            x: 24
            width: scroller.availableWidth - 48
            topPadding: 24
            bottomPadding: 24
            spacing: 20

            Text {
                text: "Data components"
                font.family: Theme.display.family
                font.pixelSize: 20
                font.weight: Font.Medium
                color: Theme.phShellBright
            }

            Row {
                id: kpis

                objectName: "kpiRow"
                readonly property real cardWidth: (column.width - 3 * spacing) / 4

                spacing: 12

                PHKpiCard {
                    objectName: "kpiCallsCaptured"
                    width: kpis.cardWidth
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Calls captured"
                    value: "36"
                    change: "+14"
                    changeNote: "vs prior 30 days"
                    trend: [8, 11, 9, 14, 12, 18, 21]
                    tone: PHKpiCard.Neutral
                }
                PHKpiCard {
                    objectName: "kpiCommitments"
                    width: kpis.cardWidth
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Commitments"
                    value: "24"
                    change: "+9"
                    changeNote: "agreed on calls"
                    trend: [3, 5, 4, 8, 7, 9, 11]
                    tone: PHKpiCard.Agreed
                }
                PHKpiCard {
                    objectName: "kpiOpenLoops"
                    width: kpis.cardWidth
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Open loops"
                    value: "7"
                    changeNote: "oldest is 9 days old"
                    trend: []
                    tone: PHKpiCard.Neutral
                }
                PHKpiCard {
                    objectName: "kpiAccountsTouched"
                    width: kpis.cardWidth
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Accounts touched"
                    value: "23"
                    change: "+3"
                    changeNote: "new this month"
                    trend: []
                    tone: PHKpiCard.Neutral
                }
            }

            Row {
                id: charts

                spacing: 18

                Column {
                    objectName: "trendColumn"
                    width: column.width - charts.spacing - barsColumn.width
                    spacing: 8

                    ShellSectionLabel {
                        width: parent.width
                        text: "What customers raised"
                    }
                    ShellCard {
                        width: parent.width

                        PHTrendChart {
                            objectName: "trendChart"
                            width: parent.width
                            plotHeight: 158
                            labels: ["W1", "W2", "W3", "W4", "W5", "W6"]
                            series: [
                                { name: "Pricing", data: [4, 9, 6, 11, 7, 13] },
                                { name: "Compliance", data: [8, 5, 10, 4, 12, 6] }
                            ]
                        }
                    }
                }
                Column {
                    id: barsColumn

                    objectName: "barsColumn"
                    width: 320
                    spacing: 8

                    ShellSectionLabel {
                        width: parent.width
                        text: "Topics, most raised first"
                    }
                    ShellCard {
                        width: parent.width

                        PHBarChart {
                            objectName: "barChart"
                            width: parent.width
                            unit: "times"
                            bars: [
                                { label: "Pricing and discounting", value: 31 },
                                { label: "Where recordings live", value: 22 },
                                { label: "Rollout across sites", value: 14 },
                                { label: "Who signs the review", value: 6 }
                            ]
                        }
                    }
                }
            }

            Column {
                width: column.width
                spacing: 8

                ShellSectionLabel {
                    width: parent.width
                    text: "Objections, and whether we have an answer"
                }
                PHDataTable {
                    id: table

                    objectName: "objectionsTable"
                    width: parent.width
                    columns: root.objectionColumns
                    rows: root.fixtures.objections
                    // A row tap does nothing on the board.
                    rowTapAction: () => {}
                    cellDelegate: Component {
                        Item {
                            id: cell

                            // The table's loader hands each cell its row, column
                            // index, font and colour by name.
                            readonly property var entry: row
                            readonly property int index: columnIndex
                            readonly property font textFont: cellFont
                            readonly property color textColor: cellColor
                            readonly property var column: root.objectionColumns[Math.min(index, 4)]

                            objectName: "objectionCell" + cell.index

                            Text {
                                objectName: "objectionCellText"
                                visible: cell.index < 4 && !cell.column.tabular
                                anchors.fill: parent
                                text: visible && cell.entry ? root.objectionText(cell.entry, cell.index) : ""
                                font: cell.textFont
                                color: cell.textColor
                                horizontalAlignment: cell.column.alignment
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            TabularText {
                                objectName: "objectionCellFigure"
                                visible: cell.index < 4 && cell.column.tabular === true
                                anchors.verticalCenter: parent.verticalCenter
                                x: cell.column.alignment & Qt.AlignRight ? cell.width - width : 0
                                text: visible && cell.entry ? root.objectionText(cell.entry, cell.index) : ""
                                font: cell.textFont
                                color: cell.textColor
                            }
                            ShellBadge {
                                objectName: "objectionBadge"
                                visible: cell.index >= 4
                                anchors.verticalCenter: parent.verticalCenter
                                text: visible && cell.entry ? cell.entry.stateLabel : ""
                                level: cell.entry ? root.badgeLevels[cell.entry.state] ?? ShellBadge.Neutral : ShellBadge.Neutral
                            }
                        }
                    }
                }
            }

            Item {
                width: 1
                height: 0
            }
        }
    }
}
