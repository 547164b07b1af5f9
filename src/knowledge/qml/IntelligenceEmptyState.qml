import QtQuick

// "Nothing here yet" with a domain's message, on a card.
IntelligenceCard {
    id: root

    property string message

    objectName: "emptyState"

    IntelligenceMessageBlock {
        width: parent.width
        title: qsTr("Nothing here yet")
        message: root.message
    }
}
