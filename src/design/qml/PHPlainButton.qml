import QtQuick
import Parleyhound.Design

// The style of nearly every hand-drawn button: no chrome, the label at
// opacity 0.7 while pressed, the pointing hand while hovered. Its children
// are the label; the whole rectangle takes clicks. Tab reaches it (when
// enabled), the focus ring shows where, and Space, Return or Enter press it.
MouseArea {
    id: root

    property string accessibleName
    // The corner radius of the button's shape, which the focus ring follows.
    property real focusRadius: 8

    hoverEnabled: true
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    opacity: pressed ? 0.7 : 1
    activeFocusOnTab: enabled && visible
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: root.clicked(null)

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (root.enabled)
                root.clicked(null);
            event.accepted = true;
        }
    }

    FocusRing {
        shapeRadius: root.focusRadius
    }
}
