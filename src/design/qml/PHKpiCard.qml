import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// A card with one key figure: caption, the figure in the display serif, an
// optional change beside it with a sparkline at the trailing end, and an
// optional note under it.
ShellCard {
    id: root

    enum Tone {
        Neutral,
        Agreed
    }

    property string label
    property string value
    property var change
    property var changeNote
    property var trend: []
    property int tone: PHKpiCard.Neutral

    implicitWidth: 240

    ColumnLayout {
        width: parent.width
        spacing: 8

        Text {
            Layout.fillWidth: true
            text: root.label
            font: Theme.app(11)
            color: Theme.phShellLabel
            elide: Text.ElideRight
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TabularText {
                Layout.alignment: Qt.AlignBaseline
                text: root.value
                font: Theme.displayAt(26)
                color: root.tone === PHKpiCard.Agreed ? Theme.phSuccessText : Theme.phShellBright
            }
            TabularText {
                Layout.alignment: Qt.AlignBaseline
                visible: typeof root.change === "string"
                text: visible ? root.change : ""
                font: Theme.appDigits(11)
                color: Theme.phShellDim
            }
            Item {
                Layout.fillWidth: true
            }
            PHSparkline {
                objectName: "sparkline"
                visible: root.trend.length >= 2
                Layout.preferredWidth: 54
                Layout.preferredHeight: 20
                Layout.alignment: Qt.AlignVCenter
                values: root.trend
            }
        }
        Text {
            Layout.fillWidth: true
            visible: typeof root.changeNote === "string"
            text: visible ? root.changeNote : ""
            font: Theme.app(10)
            color: Theme.phShellDim
            wrapMode: Text.Wrap
        }
    }
}
