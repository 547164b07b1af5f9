import QtQuick
import QtQuick.Controls
import Parleyhound.MeetingLibrary

// The detail's scrolling column: the host's overview as its header, then
// the transcript's turns, made as they scroll into view. The header and the
// rows reach the screen through the list (`ListView.view`), and ask for a
// turn's rename or menu through its signals.
ListView {
    id: root

    required property OrvoMeetingDetail detail
    readonly property OrvoAudioPlayer player: root.detail.player
    // The colour behind the column.
    property color backdrop
    readonly property real columnWidth: Math.min(768, width - 32)

    signal renameRequested(int index, Item anchor)
    // At a point in the turn's coordinates.
    signal menuRequested(int index, Item turn, real x, real y)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    // The rows below the fold are built once the first frame is out (the
    // host raises it then).
    cacheBuffer: 0
    model: root.detail.turns
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }
}
