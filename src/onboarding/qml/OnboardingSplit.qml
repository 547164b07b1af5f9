import QtQuick
import Parleyhound.Design

// The frame of every onboarding step screen: the progress bar and the step's
// own content in a column on the left, an empty pane on the right (where the
// artwork behind the steps shows through). Below the collapse width the
// column takes the whole width.
//
// Screens put their content inside it:
//     OnboardingSplit { step: root.onboarding.step; askWeight: 0.52; Column { ... } }
Item {
    id: split

    // The step whose progress bar heads the column; -1 for none.
    property int step: -1
    // The column's share of the width in the wide layout.
    property real askWeight: 0.52
    property real collapseWidth: 900
    // Built in the right pane, in the wide layout only.
    property Component payload: null
    // The step's content.
    default property alias ask: askColumn.data

    readonly property bool wide: width >= collapseWidth

    Item {
        id: askArea
        width: split.wide ? split.width * split.askWeight : split.width
        height: split.height

        Column {
            id: askColumn
            x: split.wide ? 56 : 24
            y: split.step >= 0 ? 52 : 0
            width: askArea.width - 2 * x
        }
    }
}
