import QtQuick
import Parleyhound.Design
import Parleyhound.Settings

// What onboarding learned about the seller, in four sections: the company,
// its products, its buyers and how it wins. A section without anything to
// show leaves no gap; products and buyers show an empty card instead, worded
// for a running re-analysis or for none.
Column {
    id: root

    required property SellerProfile profile
    // How many cards a collapsed list shows.
    readonly property int collapsedCards: 3

    spacing: 22

    // ---- Your Company
    PHSection {
        objectName: "companySection"
        width: root.width
        visible: root.profile.showsCompany
        title: qsTr("Your Company")
        icon: "building.2"

        PHElevatedCard {
            width: parent.width

            Column {
                width: parent.width
                spacing: 16

                Text {
                    objectName: "companyOverview"
                    width: parent.width
                    visible: text.length > 0
                    text: root.profile.companyOverview
                    font: Theme.app(14)
                    color: Theme.phShellBody
                    wrapMode: Text.WordWrap
                }
                SummaryField {
                    width: parent.width
                    visible: root.profile.averageDealSize.length > 0
                    label: qsTr("Avg Deal Size")

                    Text {
                        width: parent.width
                        text: root.profile.averageDealSize
                        font: Theme.app(14)
                        color: Theme.phShellBright
                        maximumLineCount: 2
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                    }
                }
                BulletList {
                    width: parent.width
                    visible: root.profile.keyFeatures.count > 0
                    label: qsTr("Key Differentiators")
                    items: root.profile.keyFeatures
                }
                Column {
                    width: parent.width
                    spacing: 8
                    visible: root.profile.competitors.count > 0

                    PHLabel {
                        text: qsTr("Competitors")
                        color: Theme.phShellLabel
                    }
                    PHFlowLayout {
                        width: parent.width
                        spacing: 6

                        Repeater {
                            model: root.profile.competitors
                            CompetitorPill {
                                required property string text
                                name: text
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- Your Products
    PHSection {
        objectName: "productsSection"
        width: root.width
        title: qsTr("Your Products")
        icon: "shippingbox"

        PHCollapsibleList {
            width: parent.width
            visible: root.profile.products.count > 0
            items: root.profile.products
            initialLimit: root.collapsedCards
            card: root.profile.productsAreGroups ? groupCard : productCard
        }
        SellerProfileEmptyCard {
            objectName: "productsEmpty"
            width: parent.width
            visible: root.profile.products.count === 0
            message: root.profile.productsEmptyText
        }
    }

    // ---- Your Buyers
    PHSection {
        objectName: "buyersSection"
        width: root.width
        title: qsTr("Your Buyers")
        icon: "person.2"

        SellerProfileEmptyCard {
            objectName: "buyersEmpty"
            width: parent.width
            visible: !root.profile.showsBuyers
            message: root.profile.buyersEmptyText
        }
        Column {
            width: parent.width
            spacing: 14
            visible: root.profile.showsBuyers

            PHElevatedCard {
                objectName: "buyerSummary"
                width: parent.width
                visible: root.profile.showsBuyerSummary

                Column {
                    width: parent.width
                    spacing: 16

                    Text {
                        width: parent.width
                        visible: text.length > 0
                        text: root.profile.idealCustomer
                        font: Theme.app(14)
                        color: Theme.phShellBody
                        wrapMode: Text.WordWrap
                    }
                    Column {
                        width: parent.width
                        spacing: 8
                        visible: root.profile.buyerRoles.count > 0

                        PHLabel {
                            text: qsTr("Buyer Roles")
                            color: Theme.phShellLabel
                        }
                        Column {
                            width: parent.width
                            spacing: 6

                            Repeater {
                                model: root.profile.buyerRoles
                                Column {
                                    required property string title
                                    required property string body
                                    width: parent.width
                                    spacing: 2

                                    Text {
                                        width: parent.width
                                        text: parent.title
                                        font: Theme.app(14, Font.DemiBold)
                                        color: Theme.phShellBright
                                        wrapMode: Text.WordWrap
                                    }
                                    Text {
                                        width: parent.width
                                        visible: text.length > 0
                                        text: parent.body
                                        font: Theme.app(14)
                                        color: Theme.phShellBody
                                        wrapMode: Text.WordWrap
                                    }
                                }
                            }
                        }
                    }
                    Row {
                        width: Math.min(500, parent.width)
                        spacing: 14
                        visible: root.profile.companyTypes.count > 0 || root.profile.companySizes.count > 0

                        SummaryField {
                            width: (parent.width - 14) / 2
                            visible: root.profile.companyTypes.count > 0
                            label: qsTr("Company Type")

                            PHFlowTagList {
                                items: root.profile.companyTypes
                                foreground: Theme.phShellBright
                                background: Theme.alpha(Theme.phShellBright, 0.16)
                            }
                        }
                        SummaryField {
                            width: (parent.width - 14) / 2
                            visible: root.profile.companySizes.count > 0
                            label: qsTr("Company Size")

                            PHFlowTagList {
                                items: root.profile.companySizes
                                foreground: Theme.phShellBright
                                background: Theme.alpha(Theme.phShellBright, 0.16)
                            }
                        }
                    }
                }
            }
            PHSubLabel {
                visible: root.profile.industries.count > 0
                text: qsTr("Industries You Serve")
                icon: "building.2"
            }
            PHCollapsibleList {
                width: parent.width
                visible: root.profile.industries.count > 0
                items: root.profile.industries
                initialLimit: root.collapsedCards
                card: industryCard
            }
            PHSubLabel {
                visible: root.profile.personas.count > 0
                text: qsTr("Buyer Personas")
                icon: "person.2"
            }
            Column {
                objectName: "personas"
                width: parent.width
                spacing: 10
                visible: root.profile.personas.count > 0

                Repeater {
                    model: root.profile.personas
                    PHElevatedCard {
                        id: personaCard
                        required property string title
                        required property string letter
                        required property string caption
                        required property bool hasCaption
                        required property string body
                        required property string detail
                        required property TextRowsModel bullets
                        required property int index
                        width: parent.width

                        Column {
                            width: parent.width
                            spacing: 12

                            Row {
                                width: parent.width
                                spacing: 10

                                GradientAvatar {
                                    anchors.verticalCenter: parent.verticalCenter
                                    letter: personaCard.letter
                                    size: 40
                                    index: personaCard.index
                                    cornerRadius: 999
                                }
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 50
                                    spacing: 2

                                    Text {
                                        objectName: "personaName"
                                        width: parent.width
                                        text: personaCard.title
                                        font: Theme.app(16, Font.Medium)
                                        color: Theme.phShellBright
                                        wrapMode: Text.WordWrap
                                    }
                                    Text {
                                        width: parent.width
                                        visible: personaCard.hasCaption
                                        text: personaCard.caption
                                        font: Theme.app(14)
                                        color: Theme.phShellBody
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                            Text {
                                width: parent.width
                                visible: text.length > 0
                                text: personaCard.body
                                font: Theme.app(14)
                                color: Theme.phShellBody
                                wrapMode: Text.WordWrap
                                maximumLineCount: 4
                                elide: Text.ElideRight
                            }
                            SummaryField {
                                width: parent.width
                                visible: personaCard.detail.length > 0
                                label: qsTr("Value Proposition")

                                Text {
                                    width: parent.width
                                    text: personaCard.detail
                                    font: Theme.app(14)
                                    color: Theme.phShellBody
                                    wrapMode: Text.WordWrap
                                    maximumLineCount: 3
                                    elide: Text.ElideRight
                                }
                            }
                            BulletList {
                                width: parent.width
                                visible: personaCard.bullets.count > 0
                                label: qsTr("Their Pain Points")
                                items: personaCard.bullets
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- How You Win
    PHSection {
        objectName: "winSection"
        width: root.width
        visible: root.profile.showsHowYouWin
        title: qsTr("How You Win")
        icon: "star.circle.fill"

        Column {
            width: parent.width
            spacing: 10

            PHElevatedCard {
                width: parent.width
                visible: root.profile.wins.count > 0

                Column {
                    width: parent.width
                    spacing: 12

                    Repeater {
                        model: root.profile.wins
                        Row {
                            id: win
                            required property string title
                            required property bool hasTitle
                            required property string body
                            width: parent.width
                            spacing: 10

                            SymbolIcon {
                                y: 1
                                name: "checkmark.circle.fill"
                                size: 14
                                color: Theme.phSuccessText
                            }
                            Column {
                                width: parent.width - 24
                                spacing: 3

                                Text {
                                    width: parent.width
                                    visible: win.hasTitle
                                    text: win.title
                                    font: Theme.app(14, Font.DemiBold)
                                    color: Theme.phShellBody
                                    wrapMode: Text.WordWrap
                                }
                                Text {
                                    width: parent.width
                                    visible: text.length > 0
                                    text: win.body
                                    font: Theme.app(14)
                                    color: Theme.phShellBody
                                    wrapMode: Text.WordWrap
                                }
                            }
                        }
                    }
                }
            }
            SummaryField {
                width: parent.width
                visible: root.profile.callTypes.count > 0
                label: qsTr("Your Call Types")

                PHFlowTagList {
                    items: root.profile.callTypes
                    foreground: Theme.phShellBright
                    background: Theme.alpha(Theme.phShellBright, 0.16)
                }
            }
        }
    }

    // ---- Cards of the collapsible lists
    Component {
        id: productCard
        // Made only when shown: a long list costs one loader a card.
        Loader {
            id: lazyProduct
            required property var model
            required property int index
            width: parent ? parent.width : 0
            // The list shows its first three until it is expanded.
            active: index < root.collapsedCards || (parent as PHCollapsibleList)?.expanded === true
            sourceComponent: Column {
                id: product
                width: lazyProduct.width
                spacing: 14

                Text {
                    objectName: "productName"
                    width: parent.width
                    visible: lazyProduct.model.hasTitle
                    text: lazyProduct.model.title
                    font: Theme.app(16, Font.Medium)
                    color: Theme.phShellBright
                    wrapMode: Text.WordWrap
                }
                Text {
                    width: parent.width
                    visible: text.length > 0
                    text: lazyProduct.model.body
                    font: Theme.app(14)
                    color: Theme.phShellBody
                    wrapMode: Text.WordWrap
                }
                BulletList {
                    width: parent.width
                    visible: lazyProduct.model.bullets.count > 0
                    label: qsTr("Pains You Solve")
                    items: lazyProduct.model.bullets
                }
                BulletList {
                    width: parent.width
                    visible: lazyProduct.model.moreBullets.count > 0
                    label: qsTr("Outcomes You Deliver")
                    items: lazyProduct.model.moreBullets
                }
            }
        }
    }
    Component {
        id: groupCard
        // Made only when shown: a long list costs one loader a card.
        Loader {
            id: lazyGroup
            required property var model
            required property int index
            width: parent ? parent.width : 0
            // The list shows its first three until it is expanded.
            active: index < root.collapsedCards || (parent as PHCollapsibleList)?.expanded === true
            sourceComponent: PHElevatedCard {
                id: group
                width: lazyGroup.width

                Row {
                    width: parent.width
                    spacing: 12

                    Rectangle {
                        width: 36
                        height: 36
                        radius: 8
                        color: Theme.alpha(Theme.phShellBright, 0.18)

                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "shippingbox"
                            size: 14
                            color: Theme.phShellBright
                        }
                    }
                    Column {
                        width: parent.width - 48
                        spacing: 4

                        Text {
                            objectName: "groupName"
                            width: parent.width
                            text: lazyGroup.model.title
                            font: Theme.app(14, Font.DemiBold)
                            color: Theme.phShellBright
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            width: parent.width
                            visible: text.length > 0
                            text: lazyGroup.model.body
                            font: Theme.app(14)
                            color: Theme.phShellBody
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }
    }
    Component {
        id: industryCard
        // Made only when shown: a long list costs one loader a card.
        Loader {
            id: lazyIndustry
            required property var model
            required property int index
            width: parent ? parent.width : 0
            // The list shows its first three until it is expanded.
            active: index < root.collapsedCards || (parent as PHCollapsibleList)?.expanded === true
            sourceComponent: Column {
                id: industry
                width: lazyIndustry.width
                spacing: 12

                Text {
                    width: parent.width
                    visible: lazyIndustry.model.hasTitle
                    text: lazyIndustry.model.title
                    font: Theme.app(16, Font.Medium)
                    color: Theme.phShellBright
                    wrapMode: Text.WordWrap
                }
                PHFlowTagList {
                    visible: lazyIndustry.model.tags.count > 0
                    items: lazyIndustry.model.tags
                    foreground: Theme.phShellBright
                    background: Theme.alpha(Theme.phShellBright, 0.16)
                }
                BulletList {
                    width: parent.width
                    visible: lazyIndustry.model.bullets.count > 0
                    label: qsTr("Pain Points")
                    items: lazyIndustry.model.bullets
                }
                BulletList {
                    width: parent.width
                    visible: lazyIndustry.model.moreBullets.count > 0
                    label: qsTr("Outcomes")
                    items: lazyIndustry.model.moreBullets
                }
            }
        }
    }
}
