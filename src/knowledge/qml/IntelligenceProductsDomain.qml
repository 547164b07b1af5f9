import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.Knowledge

// What the seller sells: one card per product mapping of the report or,
// without any, per product of the seller knowledge.
Column {
    id: root

    required property SellerIntelligenceController intelligence

    objectName: "productsDomain"
    spacing: 14

    IntelligenceReveal {
        intelligence: root.intelligence
        total: root.intelligence.products.count
    }

    IntelligenceSectionLabel {
        label: qsTr("What you sell")
    }
    IntelligenceSectionIntro {
        text: qsTr("Each product with who it is for, what pain it removes, and the outcome you can own on a call.")
    }
    IntelligenceEmptyState {
        width: parent.width
        visible: root.intelligence.products.count === 0
        message: qsTr("No products yet. Rebuild after choosing product buckets in analysis.")
    }

    Repeater {
        model: root.intelligence.shownProducts

        IntelligenceCard {
            id: card

            required property string kind
            required property string title
            required property string subtitle
            required property string body
            required property string calloutLabel
            required property string callout
            required property var firstList
            required property var secondList
            readonly property bool mapping: kind === "mapping"

            objectName: "productCard"
            width: root.width
            spacing: mapping ? 14 : 8

            Row {
                width: parent.width
                spacing: 12

                Rectangle {
                    visible: card.mapping
                    width: 40
                    height: 40
                    radius: 10
                    color: Theme.alpha(Theme.phShellBright, 0.2)

                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "shippingbox.fill"
                        size: 18
                        color: Theme.phShellBright
                    }
                }
                Column {
                    width: parent.width - (card.mapping ? 52 : 0)
                    spacing: card.mapping ? 4 : 8

                    Text {
                        objectName: "cardTitle"
                        width: parent.width
                        text: card.title
                        font: Theme.app(16, Font.DemiBold)
                        color: Theme.phShellBright
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "cardSubtitle"
                        width: parent.width
                        visible: card.subtitle !== ""
                        text: card.subtitle
                        font: Theme.app(12, Font.Medium)
                        color: Theme.phShellBright
                        wrapMode: Text.Wrap
                    }
                }
            }
            Text {
                objectName: "cardBody"
                width: parent.width
                visible: card.body !== ""
                text: card.body
                font: Theme.app(13)
                color: Theme.phShellBody
                wrapMode: Text.Wrap
            }
            InsightCallout {
                objectName: "cardCallout"
                width: parent.width
                visible: card.callout !== ""
                label: card.calloutLabel
                text: card.callout
            }
            RowLayout {
                objectName: "painsAndOutcomes"
                width: parent.width
                spacing: 14
                visible: card.firstList.count > 0 || card.secondList.count > 0

                BulletList {
                    objectName: "painsList"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    visible: card.firstList.count > 0
                    label: qsTr("Pains you solve")
                    items: card.firstList
                    color: root.intelligence.painColor
                    maxRows: card.firstList.count
                }
                BulletList {
                    objectName: "outcomesList"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    visible: card.secondList.count > 0
                    label: qsTr("Outcomes you deliver")
                    items: card.secondList
                    color: Theme.phSuccess
                    maxRows: card.secondList.count
                }
            }
        }
    }
}
