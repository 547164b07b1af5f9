import QtQuick
import Parleyhound.Shell

// The place of one screen: shows what a feature registered for the placement
// and slot (ScreenRegistry), or a named placeholder while nothing is
// registered there (or it did not load). The screen gets those values of
// `screenProperties` that it declares (its `shell`, `router`, ...) and fills
// the root; another slot, or a new registration for this one, replaces it.
Item {
    id: root

    property int placement: Placement.Tab
    property string slot
    // Handed to the screen by name: { shell: ..., router: ... }.
    property var screenProperties: ({})
    // What stands in for a screen that is not registered.
    property string placeholderName
    property string placeholderDetail
    // [{ text: "...", run: function }]
    property var placeholderActions: []

    // The registered screen's id; empty while the placeholder shows.
    readonly property string screenId: screen.screenId
    // The screen, or the placeholder.
    readonly property Item item: screen.hasScreen ? screen.item : placeholder.item as Item

    ScreenLoader {
        id: screen
        anchors.fill: parent
        placement: root.placement
        slot: root.slot
        properties: root.screenProperties
    }
    Loader {
        id: placeholder
        anchors.fill: parent
        active: !screen.hasScreen
        sourceComponent: namedPlaceholder
    }
    Component {
        id: namedPlaceholder
        NamedPlaceholder {
            name: root.placeholderName
            detail: root.placeholderDetail
            actions: root.placeholderActions
        }
    }
}
