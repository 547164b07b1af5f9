import QtQuick
import Parleyhound.Design
import Parleyhound.Knowledge

// Who shows up in deals: the seller's differentiators, how it wins against
// any rival, and one card per rival (from the seller knowledge, else the
// report's names).
Column {
    id: root

    required property SellerIntelligenceController intelligence

    objectName: "competitorsDomain"
    spacing: 14

    IntelligenceReveal {
        intelligence: root.intelligence
        total: root.intelligence.competitors.count
    }

    IntelligenceSectionLabel {
        label: qsTr("Competitive landscape")
    }
    IntelligenceSectionIntro {
        text: qsTr("Who shows up in deals, why they matter, and how you position.")
    }

    IntelligenceCard {
        objectName: "differentiatorsCard"
        width: parent.width
        visible: root.intelligence.keyFeatures.count > 0

        BulletList {
            width: parent.width
            label: qsTr("Your differentiators")
            items: root.intelligence.keyFeatures
            color: Theme.phAccent
            maxRows: root.intelligence.keyFeatures.count
        }
    }

    IntelligenceCard {
        objectName: "positioningPairs"
        width: parent.width
        visible: root.intelligence.positioning === "pairs"
        spacing: 12

        IntelligenceMiniLabel {
            label: qsTr("How you win against any of them")
        }
        Repeater {
            model: root.intelligence.objectionPairs

            Column {
                id: pair

                required property string title
                required property string body

                objectName: "objectionPair"
                width: parent.width
                spacing: 6

                Row {
                    width: pair.width
                    spacing: 8

                    Text {
                        width: 64
                        text: qsTr("THEY SAY")
                        font: Theme.app(9, Font.Bold)
                        color: root.intelligence.painColor
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "objectionText"
                        width: parent.width - 72
                        text: pair.title
                        font: Theme.app(13, Font.Medium)
                        color: Theme.phShellBright
                        wrapMode: Text.Wrap
                    }
                }
                Row {
                    width: pair.width
                    spacing: 8

                    Text {
                        width: 64
                        text: qsTr("YOU SAY")
                        font: Theme.app(9, Font.Bold)
                        color: Theme.phSuccessText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "answerText"
                        width: parent.width - 72
                        text: pair.body
                        font: Theme.app(13)
                        color: Theme.phShellBody
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    IntelligenceCard {
        objectName: "positioningAngle"
        width: parent.width
        visible: root.intelligence.positioning === "angle"
        inset: 4

        InsightCallout {
            width: parent.width
            label: qsTr("How you win against any of them")
            text: root.intelligence.sharedAngle
        }
    }

    Text {
        objectName: "noPositioning"
        width: parent.width
        visible: root.intelligence.positioning === "noMaterial"
        text: qsTr("No positioning material yet. Rebuild analysis once your site covers what makes you different.")
        font: Theme.app(12)
        color: Theme.phShellDim
        wrapMode: Text.Wrap
    }

    Repeater {
        model: root.intelligence.shownCompetitors

        IntelligenceCard {
            id: rival

            required property string kind
            required property string logoDomain
            required property string letter
            required property string title
            required property string subtitle
            required property string calloutLabel
            required property string callout
            readonly property bool full: kind === "competitor"

            objectName: "competitorCard"
            width: root.width
            spacing: 12

            Row {
                width: parent.width
                spacing: 12

                BrandLogoView {
                    anchors.verticalCenter: rival.full ? undefined : parent.verticalCenter
                    domainOrURL: rival.logoDomain
                    name: rival.letter
                    size: rival.full ? 44 : 40
                    cornerRadius: rival.full ? 11 : 10
                }
                Column {
                    anchors.verticalCenter: rival.full ? undefined : parent.verticalCenter
                    width: parent.width - (rival.full ? 56 : 52)
                    spacing: 4

                    Text {
                        objectName: "cardTitle"
                        width: parent.width
                        text: rival.title
                        font: Theme.app(rival.full ? 16 : 15, Font.DemiBold)
                        color: Theme.phShellBright
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "cardSubtitle"
                        width: parent.width
                        visible: rival.subtitle !== ""
                        text: rival.subtitle
                        font: Theme.app(12)
                        color: Theme.phShellMuted
                        wrapMode: Text.Wrap
                    }
                }
            }
            InsightCallout {
                objectName: "angleCallout"
                width: parent.width
                visible: rival.callout !== ""
                label: rival.calloutLabel
                text: rival.callout
            }
        }
    }

    IntelligenceEmptyState {
        width: parent.width
        visible: root.intelligence.competitors.count === 0
        message: qsTr("No competitors yet.")
    }
}
