import QtQuick
import Parleyhound.Design
import Parleyhound.IntegrationsUI

// One item per category, "CRM: 1/3", wrapping onto further rows when the
// width runs out; no item is cut short.
Rectangle {
    id: root

    required property IntegrationCategoryModel categories

    objectName: "integrationSummaryBar"
    implicitHeight: flow.implicitHeight + 24
    radius: 12
    color: Theme.phShellCardAlt

    PHFlowLayout {
        id: flow
        x: 16
        y: 12
        width: root.width - 32
        spacing: 16

        Repeater {
            model: root.categories

            Row {
                required property string icon
                required property string summary
                required property int categoryIndex

                objectName: "summary_" + categoryIndex
                spacing: 6

                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: parent.icon
                    size: 12
                    color: Theme.phShellLabel
                }
                Text {
                    objectName: "summaryText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.summary
                    font: Theme.app(13, Font.Medium)
                    color: Theme.phShellLabel
                    maximumLineCount: 1
                }
            }
        }
    }
}
