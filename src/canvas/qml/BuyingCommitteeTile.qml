import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The buying committee on both sides of the call.
CanvasTile {
    id: root
    property var committee: ({})
    readonly property var prospectSide: root.committee.prospect_side ?? []
    readonly property var sellerSide: root.committee.seller_side ?? []
    title: "BUYING COMMITTEE"
    systemImage: "person.2"

    component PersonRow: Row {
        id: person
        property var entry: ({})
        readonly property bool organizer: person.entry.is_organizer === true
        spacing: 8
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: person.organizer ? "star.circle.fill" : "person.circle"
            color: person.organizer ? Theme.phAccent : Theme.phTextSecondary
            size: 13
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: CanvasText.personName(person.entry.name, person.entry.email)
            textFormat: Text.PlainText
            font: Theme.app(13)
            color: Theme.phText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: person.organizer
            text: qsTr("organizer")
            font: Theme.app(10, Font.Medium)
            color: Theme.alpha(Theme.phAccent, 0.9)
        }
    }

    compact: Component {
        TileEssence { text: CanvasText.committeeSummary(root.prospectSide.length, root.sellerSide.length) }
    }
    content: Component {
        Column {
            id: body
            spacing: 10
            SubLabel { visible: root.prospectSide.length > 0; text: "Prospect side" }
            Repeater {
                model: root.prospectSide
                PersonRow {
                    required property var modelData
                    entry: modelData
                }
            }
            SubLabel { visible: root.sellerSide.length > 0; text: "Your side" }
            Repeater {
                model: root.sellerSide
                PersonRow {
                    required property var modelData
                    entry: modelData
                }
            }
        }
    }
}
