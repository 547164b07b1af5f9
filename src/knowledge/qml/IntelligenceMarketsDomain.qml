import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.Knowledge

// Where the seller wins: the industries it serves (from the report, else
// from the seller knowledge) and the company-size bands it sells into.
Column {
    id: root

    required property SellerIntelligenceController intelligence

    objectName: "marketsDomain"
    spacing: 14

    IntelligenceReveal {
        intelligence: root.intelligence
        total: root.intelligence.markets.count
    }

    IntelligenceSectionLabel {
        label: qsTr("Where you win")
    }
    IntelligenceSectionIntro {
        text: qsTr("Industries you serve, with roles, pains, and outcomes from analysis.")
    }

    Repeater {
        model: root.intelligence.shownMarkets

        IntelligenceCard {
            id: industry

            required property string kind
            required property string title
            required property string subtitle
            required property string firstField
            required property var firstList
            required property var secondList
            required property var tags
            readonly property bool served: kind === "served"

            objectName: "marketCard"
            width: root.width
            spacing: served ? 12 : 4

            Row {
                width: parent.width
                spacing: 10

                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: industry.served
                    name: "building.2.fill"
                    size: 16
                    color: Theme.phShellBright
                }
                Text {
                    objectName: "cardTitle"
                    width: parent.width - (industry.served ? 26 : 0)
                    text: industry.title
                    font: Theme.app(industry.served ? 16 : 15, Font.DemiBold)
                    color: Theme.phShellBright
                    wrapMode: Text.Wrap
                }
            }
            Text {
                objectName: "cardSubtitle"
                width: parent.width
                visible: industry.subtitle !== ""
                text: industry.subtitle
                font: Theme.app(12)
                color: Theme.phShellBody
                wrapMode: Text.Wrap
            }
            LabelledTagList {
                objectName: "rolesTags"
                width: parent.width
                visible: industry.tags.count > 0
                label: qsTr("Who buys here")
                items: industry.tags
            }
            RowLayout {
                width: parent.width
                spacing: 14
                visible: industry.firstList.count > 0 || industry.secondList.count > 0

                BulletList {
                    objectName: "painsList"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    visible: industry.firstList.count > 0
                    label: qsTr("Industry pains")
                    items: industry.firstList
                    color: root.intelligence.painColor
                    maxRows: industry.firstList.count
                }
                BulletList {
                    objectName: "outcomesList"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    visible: industry.secondList.count > 0
                    label: qsTr("Outcomes")
                    items: industry.secondList
                    color: Theme.phSuccess
                    maxRows: industry.secondList.count
                }
            }
            SummaryField {
                objectName: "relevantProducts"
                width: parent.width
                visible: industry.firstField !== ""
                label: qsTr("Relevant products")

                Text {
                    objectName: "relevantProductsText"
                    width: parent.width
                    text: industry.firstField
                    font: Theme.app(13)
                    color: Theme.phShellBody
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    IntelligenceEmptyState {
        width: parent.width
        visible: root.intelligence.markets.count === 0
        message: qsTr("No markets yet.")
    }

    IntelligenceSectionLabel {
        visible: root.intelligence.sizeBands.count > 0
        label: qsTr("Company size bands")
    }
    IntelligenceCard {
        objectName: "sizeBandsCard"
        width: parent.width
        visible: root.intelligence.sizeBands.count > 0

        PHFlowTagList {
            width: parent.width
            items: root.intelligence.sizeBands
            foreground: Theme.phShellBright
            background: Theme.alpha(Theme.phShellBright, 0.16)
        }
    }
}
