import QtQuick
import Parleyhound.Design
import Parleyhound.Knowledge

// The overview: the executive brief with the ideal customer, four shortcut
// cards into the other domains and, when the analysis found almost nothing,
// a banner that offers the rebuild.
Column {
    id: root

    required property SellerIntelligenceController intelligence

    objectName: "overviewDomain"
    spacing: 14

    IntelligenceSectionLabel {
        label: qsTr("Executive brief")
    }

    IntelligenceCard {
        objectName: "briefCard"
        width: parent.width
        visible: root.intelligence.companyOverview !== ""
        spacing: 10

        Text {
            objectName: "briefText"
            width: parent.width
            text: root.intelligence.companyOverview
            font: Theme.app(14)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
        Rectangle {
            objectName: "idealCustomerDivider"
            width: parent.width
            height: 1
            visible: root.intelligence.idealCustomer !== ""
            color: Theme.phHair
        }
        IntelligenceMiniLabel {
            objectName: "idealCustomerLabel"
            visible: root.intelligence.idealCustomer !== ""
            label: qsTr("Ideal customer")
        }
        Text {
            objectName: "idealCustomerText"
            width: parent.width
            visible: root.intelligence.idealCustomer !== ""
            text: root.intelligence.idealCustomer
            font: Theme.app(13)
            color: Theme.phShellBright
            wrapMode: Text.Wrap
        }
    }

    Grid {
        objectName: "shortcutGrid"
        width: parent.width
        columns: 2
        rowSpacing: 10
        columnSpacing: 8

        Repeater {
            model: root.intelligence.shortcuts

            PHPlainButton {
                id: shortcut

                required property string cardId
                required property string title
                required property string subtitle

                objectName: "shortcut." + cardId
                width: (root.width - 8) / 2
                height: shortcutCard.height
                accessibleName: title
                onClicked: root.intelligence.selectDomain(cardId)

                IntelligenceCard {
                    id: shortcutCard
                    width: parent.width
                    inset: 14
                    spacing: 6

                    Item {
                        width: parent.width
                        height: shortcutTitle.implicitHeight

                        Text {
                            id: shortcutTitle
                            width: parent.width - 16
                            text: shortcut.title
                            font: Theme.app(13, Font.DemiBold)
                            color: Theme.phShellBright
                            elide: Text.ElideRight
                        }
                        SymbolIcon {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.up.right"
                            size: 10
                            color: Theme.phShellChevron
                        }
                    }
                    Text {
                        objectName: "shortcutSubtitle"
                        width: parent.width
                        text: shortcut.subtitle
                        font: Theme.app(12)
                        color: Theme.phShellMuted
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    IntelligenceCard {
        objectName: "thinBanner"
        width: parent.width
        visible: root.intelligence.showsThinBanner

        IntelligenceMessageBlock {
            width: parent.width
            title: qsTr("Intelligence is still thin")
            message: qsTr("Rebuild from your website so we can fill products, buyers, markets, and competitive angles.")
            buttonTitle: root.intelligence.isRebuilding ? qsTr("Opening…") : qsTr("Rebuild from website")
            onAction: root.intelligence.startRebuild()
        }
    }
}
