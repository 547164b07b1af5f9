import QtQuick
import Parleyhound.Design
import Parleyhound.Knowledge

// The terms of the seller's world with what each means, narrowed by a
// search over terms and meanings as the user types.
Column {
    id: root

    required property SellerIntelligenceController intelligence

    objectName: "glossaryDomain"
    spacing: 14

    IntelligenceReveal {
        intelligence: root.intelligence
        total: root.intelligence.glossary.count
    }

    IntelligenceSectionLabel {
        label: qsTr("Language of your deals")
    }
    IntelligenceSectionIntro {
        text: qsTr("Terms from your world: what they mean for your product and buyers.")
    }
    ShellSearchField {
        objectName: "glossarySearch"
        width: Math.min(parent.width, 320, idealWidth)
        placeholder: qsTr("Search glossary")
        idealWidth: 210
        text: root.intelligence.glossaryQuery
        onEdited: value => root.intelligence.glossaryQuery = value
    }

    Repeater {
        model: root.intelligence.shownGlossary

        IntelligenceCard {
            id: entry

            required property string title
            required property string body
            required property string tag

            objectName: "glossaryCard"
            width: root.width

            Row {
                width: parent.width
                spacing: 8

                Text {
                    id: term
                    objectName: "glossaryTerm"
                    width: Math.min(implicitWidth, parent.width - (tagPill.visible ? tagPill.width + 8 : 0))
                    text: entry.title
                    font: Theme.app(15, Font.DemiBold)
                    color: Theme.phShellBright
                    wrapMode: Text.Wrap
                }
                Rectangle {
                    id: tagPill
                    objectName: "glossaryTag"
                    y: term.baselineOffset - tagText.baselineOffset - 2
                    visible: entry.tag !== ""
                    width: tagText.implicitWidth + 14
                    height: tagText.implicitHeight + 4
                    radius: height / 2
                    color: Theme.alpha(Theme.phShellBright, 0.18)

                    Text {
                        id: tagText
                        anchors.centerIn: parent
                        text: entry.tag
                        font: Theme.app(10, Font.Bold)
                        color: Theme.phShellBright
                    }
                }
            }
            Text {
                objectName: "glossaryMeaning"
                width: parent.width
                text: entry.body
                font: Theme.app(13)
                color: Theme.phShellBody
                wrapMode: Text.Wrap
            }
        }
    }

    IntelligenceEmptyState {
        width: parent.width
        visible: root.intelligence.glossary.count === 0
        message: root.intelligence.glossaryTotal === 0
            ? qsTr("No glossary terms with clear meanings yet. Rebuild analysis after your site has a real product lexicon, or add language in a later edit pass.")
            : qsTr("No terms match that search.")
    }
}
