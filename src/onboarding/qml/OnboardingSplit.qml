import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The frame of every onboarding step screen: the progress bar and the step's
// own content in a column on the left, the payload pane on the right (empty
// in every step, so the artwork behind the steps shows through). From the
// collapse width on the column takes `askWeight` of the width; below it the
// column takes the whole width and the payload is not built.
//
// Screens put their content inside it:
//     OnboardingSplit { step: root.onboarding.step; askWeight: 0.52; Column { ... } }
// A column taller than the window scrolls.
Item {
    id: split

    // The step whose progress bar heads the column; -1 for none.
    property int step: -1
    // The column's share of the width in the wide layout.
    property real askWeight: 0.52
    property real collapseWidth: 900
    // Built in the right pane, in the wide layout only.
    property Component payload: null
    // The step's content, stacked from the top and centred across.
    default property alias ask: askColumn.data

    readonly property bool wide: width >= collapseWidth
    readonly property real columnPadding: wide ? 56 : 24
    // The width the step's content has (inside the column's padding).
    readonly property real askWidth: askArea.width - 2 * columnPadding
    // The height the step's content has below the progress bar.
    readonly property real askHeight: height - progressArea.height - 28

    Item {
        id: askArea
        objectName: "onboardingSplitColumn"
        width: split.wide ? split.width * split.askWeight : split.width
        height: split.height

        Flickable {
            anchors.fill: parent
            contentWidth: width
            contentHeight: stack.height
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            clip: true

            Column {
                id: stack
                x: split.columnPadding
                width: split.askWidth
                spacing: 0

                Item {
                    id: progressArea
                    width: parent.width
                    height: split.step >= 0 ? 20 + bar.height + 24 : 0
                    visible: split.step >= 0

                    OnboardingProgressBar {
                        id: bar
                        y: 20
                        width: parent.width
                        step: Math.max(0, split.step)
                    }
                }
                Column {
                    id: askColumn
                    width: parent.width
                    spacing: 0
                }
                // The flexible space under the content, at least 28 high.
                Item {
                    width: parent.width
                    height: Math.max(28, askArea.height - progressArea.height - askColumn.height)
                }
            }
        }
    }

    Loader {
        objectName: "onboardingSplitPayload"
        x: askArea.width + 28
        width: split.width - askArea.width - 56
        height: split.height
        active: split.wide && split.payload !== null
        sourceComponent: split.payload
    }
}
