import QtQuick
import Parleyhound.Design
import Parleyhound.Knowledge

// The seller's win themes: challenge-to-solution pairs, the proof points
// and the pains it owns, in that order.
Column {
    id: root

    required property SellerIntelligenceController intelligence

    objectName: "howYouWinDomain"
    spacing: 14

    IntelligenceReveal {
        intelligence: root.intelligence
        total: Math.max(root.intelligence.challenges.count, root.intelligence.pains.count)
    }

    IntelligenceSectionLabel {
        label: qsTr("How you win")
    }
    IntelligenceSectionIntro {
        text: qsTr("Challenge and solution pairs first, then pains and proof points.")
    }

    IntelligenceSectionLabel {
        visible: root.intelligence.challenges.count > 0
        label: qsTr("Challenge to solution")
    }
    Repeater {
        model: root.intelligence.shownChallenges

        IntelligenceCard {
            id: challenge

            required property string title
            required property string body

            objectName: "challengeCard"
            width: root.width
            spacing: 10
            accentBar: true

            Row {
                objectName: "challengeRow"
                width: parent.width
                spacing: 8
                visible: challenge.title !== ""

                Text {
                    width: 72
                    text: qsTr("CHALLENGE")
                    font: Theme.app(9, Font.Bold)
                    color: root.intelligence.painColor
                }
                Text {
                    objectName: "challengeText"
                    width: parent.width - 80
                    text: challenge.title
                    font: Theme.app(13, Font.Medium)
                    color: Theme.phShellBright
                    wrapMode: Text.Wrap
                }
            }
            Row {
                objectName: "solutionRow"
                width: parent.width
                spacing: 8
                visible: challenge.body !== ""

                Text {
                    width: 72
                    text: qsTr("YOU BRING")
                    font: Theme.app(9, Font.Bold)
                    color: Theme.phSuccessText
                }
                Text {
                    objectName: "solutionText"
                    width: parent.width - 80
                    text: challenge.body
                    font: Theme.app(13)
                    color: Theme.phShellBody
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    IntelligenceSectionLabel {
        visible: root.intelligence.keyFeatures.count > 0
        label: qsTr("Proof points")
    }
    IntelligenceCard {
        objectName: "proofPointsCard"
        width: parent.width
        visible: root.intelligence.keyFeatures.count > 0

        BulletList {
            width: parent.width
            label: qsTr("Differentiators")
            items: root.intelligence.keyFeatures
            color: Theme.phAccent
            maxRows: root.intelligence.keyFeatures.count
        }
    }

    IntelligenceSectionLabel {
        visible: root.intelligence.pains.count > 0
        label: qsTr("Pains you own")
    }
    Repeater {
        model: root.intelligence.shownPains

        IntelligenceCard {
            id: pain

            required property string text

            objectName: "painCard"
            width: root.width
            inset: 14

            Row {
                width: parent.width
                spacing: 10

                SymbolIcon {
                    y: 2
                    name: "exclamationmark.circle.fill"
                    size: 14
                    color: root.intelligence.painColor
                }
                Text {
                    objectName: "painText"
                    width: parent.width - 24
                    text: pain.text
                    font: Theme.app(13)
                    color: Theme.phShellBody
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    IntelligenceEmptyState {
        width: parent.width
        visible: root.intelligence.challenges.count === 0 && root.intelligence.keyFeatures.count === 0
            && root.intelligence.pains.count === 0
        message: qsTr("No win themes yet.")
    }
}
