import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.Knowledge

// Whom the seller sells to: the ideal customer profile, the personas, the
// buyer roles and the role-by-industry matrix, one cell open at a time.
Column {
    id: root

    required property SellerIntelligenceController intelligence
    readonly property bool empty: intelligence.personas.count === 0 && intelligence.buyerRoles.count === 0
        && intelligence.icpCells.count === 0

    objectName: "buyersDomain"
    spacing: 16

    IntelligenceReveal {
        intelligence: root.intelligence
        total: Math.max(root.intelligence.personas.count, root.intelligence.buyerRoles.count, root.intelligence.icpCells.count)
    }

    IntelligenceSectionLabel {
        label: qsTr("Who you sell to")
    }
    IntelligenceSectionIntro {
        text: qsTr("Personas first, then roles and industry x role playbook cells.")
    }

    IntelligenceCard {
        objectName: "idealCustomerCard"
        width: parent.width
        visible: root.intelligence.idealCustomer !== ""

        IntelligenceMiniLabel {
            label: qsTr("Ideal customer profile")
        }
        Text {
            width: parent.width
            text: root.intelligence.idealCustomer
            font: Theme.app(14)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
        RowLayout {
            objectName: "companyTags"
            width: parent.width
            spacing: 16
            visible: root.intelligence.sellToCompanies.count > 0 || root.intelligence.sellToSizes.count > 0

            LabelledTagList {
                objectName: "companyTypeTags"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                visible: root.intelligence.sellToCompanies.count > 0
                label: qsTr("Company type")
                items: root.intelligence.sellToCompanies
            }
            LabelledTagList {
                objectName: "companySizeTags"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                visible: root.intelligence.sellToSizes.count > 0
                label: qsTr("Company size")
                items: root.intelligence.sellToSizes
            }
            Item {
                Layout.fillWidth: true
            }
        }
    }

    IntelligenceSectionLabel {
        visible: root.intelligence.personas.count > 0
        label: qsTr("Personas")
    }
    Repeater {
        model: root.intelligence.shownPersonas

        IntelligenceCard {
            id: persona

            required property int index
            required property string letter
            required property string title
            required property string subtitle
            required property string body
            required property string calloutLabel
            required property string callout
            required property string firstField
            required property string secondField
            required property var firstList

            objectName: "personaCard"
            width: root.width
            spacing: 12

            Row {
                width: parent.width
                spacing: 12

                GradientAvatar {
                    objectName: "personaAvatar"
                    anchors.verticalCenter: parent.verticalCenter
                    letter: persona.letter
                    size: 44
                    index: persona.index
                    cornerRadius: 999
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 56
                    spacing: 3

                    Text {
                        objectName: "cardTitle"
                        width: parent.width
                        text: persona.title
                        font: Theme.app(16, Font.DemiBold)
                        color: Theme.phShellBright
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "cardSubtitle"
                        width: parent.width
                        visible: persona.subtitle !== ""
                        text: persona.subtitle
                        font: Theme.app(12)
                        color: Theme.phShellMuted
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
            Text {
                width: parent.width
                visible: persona.body !== ""
                text: persona.body
                font: Theme.app(13)
                color: Theme.phShellBody
                wrapMode: Text.Wrap
            }
            InsightCallout {
                width: parent.width
                visible: persona.callout !== ""
                label: persona.calloutLabel
                text: persona.callout
            }
            SummaryField {
                width: parent.width
                visible: persona.firstField !== ""
                label: qsTr("Desired outcomes")

                Text {
                    width: parent.width
                    text: persona.firstField
                    font: Theme.app(13)
                    color: Theme.phShellBody
                    wrapMode: Text.Wrap
                }
            }
            SummaryField {
                width: parent.width
                visible: persona.secondField !== ""
                label: qsTr("Relevant products")

                Text {
                    width: parent.width
                    text: persona.secondField
                    font: Theme.app(13)
                    color: Theme.phShellBody
                    wrapMode: Text.Wrap
                }
            }
            BulletList {
                objectName: "painsList"
                width: parent.width
                visible: persona.firstList.count > 0
                label: qsTr("Their pain points")
                items: persona.firstList
                color: root.intelligence.painColor
                maxRows: persona.firstList.count
            }
        }
    }

    IntelligenceSectionLabel {
        visible: root.intelligence.buyerRoles.count > 0
        label: qsTr("Buyer roles")
    }
    Repeater {
        model: root.intelligence.shownBuyerRoles

        IntelligenceCard {
            id: buyerRole

            required property string title
            required property string body

            objectName: "buyerRoleCard"
            width: root.width
            spacing: 6

            Text {
                objectName: "cardTitle"
                width: parent.width
                text: buyerRole.title
                font: Theme.app(15, Font.DemiBold)
                color: Theme.phShellBright
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                visible: buyerRole.body !== ""
                text: buyerRole.body
                font: Theme.app(13)
                color: Theme.phShellBody
                wrapMode: Text.Wrap
            }
        }
    }

    IntelligenceSectionLabel {
        visible: root.intelligence.icpCells.count > 0
        label: qsTr("ICP matrix")
    }
    IntelligenceSectionIntro {
        visible: root.intelligence.icpCells.count > 0
        text: qsTr("Role x industry cells: openers, pains, and how to sell.")
    }
    Repeater {
        model: root.intelligence.shownIcpCells

        IntelligenceCard {
            id: cell

            required property string cardId
            required property string title
            required property string subtitle
            required property string calloutLabel
            required property string callout
            required property string firstField
            required property string secondField
            required property var firstList
            readonly property bool expanded: root.intelligence.hasExpandedICP
                && root.intelligence.expandedICP === cardId

            objectName: "icpCell"
            width: root.width
            spacing: 10

            PHPlainButton {
                objectName: "icpCellHeader"
                width: parent.width
                height: Math.max(cellTitles.height, 16)
                accessibleName: cell.title
                onClicked: root.intelligence.toggleICPCell(cell.cardId, cell.expanded)

                Column {
                    id: cellTitles
                    width: parent.width - 24
                    spacing: 3

                    Text {
                        objectName: "cardTitle"
                        width: parent.width
                        text: cell.title
                        font: Theme.app(14, Font.DemiBold)
                        color: Theme.phShellBright
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "openerPreview"
                        width: parent.width
                        visible: !cell.expanded && cell.subtitle !== ""
                        text: cell.subtitle
                        font: Theme.app(12)
                        color: Theme.phShellMuted
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                SymbolIcon {
                    objectName: "cellChevron"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: cell.expanded ? "chevron.up" : "chevron.down"
                    size: 11
                    color: Theme.phShellChevron
                }
            }
            InsightCallout {
                objectName: "openerCallout"
                width: parent.width
                visible: cell.expanded && cell.callout !== ""
                label: cell.calloutLabel
                text: cell.callout
            }
            BulletList {
                objectName: "painsList"
                width: parent.width
                visible: cell.expanded && cell.firstList.count > 0
                label: qsTr("Pain points")
                items: cell.firstList
                color: root.intelligence.painColor
                maxRows: cell.firstList.count
            }
            SummaryField {
                width: parent.width
                visible: cell.expanded && cell.firstField !== ""
                label: qsTr("Sell strategy")

                Text {
                    width: parent.width
                    text: cell.firstField
                    font: Theme.app(13)
                    color: Theme.phShellBody
                    wrapMode: Text.Wrap
                }
            }
            SummaryField {
                width: parent.width
                visible: cell.expanded && cell.secondField !== ""
                label: qsTr("Value proposition")

                Text {
                    width: parent.width
                    text: cell.secondField
                    font: Theme.app(13)
                    color: Theme.phShellBody
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    IntelligenceEmptyState {
        width: parent.width
        visible: root.empty
        message: qsTr("No buyer intelligence yet. Finish the second analysis pass in onboarding.")
    }
}
