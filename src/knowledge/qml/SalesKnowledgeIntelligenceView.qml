import QtQuick
import Parleyhound.Dashboard

// What the coach knows about the seller, in its domains.
Item {
    id: root

    property AppShell shell

    objectName: "salesKnowledgeIntelligence"
}
