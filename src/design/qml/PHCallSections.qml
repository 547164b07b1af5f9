import QtQuick
import Parleyhound.Design

// The outline of a call: a card of rows, one per section, the one holding
// the playback position highlighted; clicking a row seeks to its start.
ShellCard {
    id: root

    // A list model, one row per section by start time, with the roles at
    // (seconds) and title, and where it has them note, speaker and captured.
    property var sections: null
    property real position: 0
    // The sections' starts as their rows report them (a row not made yet
    // starts nowhere).
    property var starts: []
    readonly property int activeIndex: Kit.activeSectionIndex(starts, position)

    signal seek(real seconds)

    function placeStart(index: int, at: real) {
        const next = []
        for (let i = 0; i < Math.max(rows.count, index + 1); ++i)
            next.push(i === index ? at : i < root.starts.length ? root.starts[i] : Number.POSITIVE_INFINITY)
        root.starts = next
    }

    flush: true

    Repeater {
        id: rows
        model: root.sections
        onCountChanged: root.placeStart(-1, 0)

        Column {
            id: entry

            required property int index
            required property var model
            readonly property real at: entry.model.at ?? 0

            width: root.width
            onAtChanged: root.placeStart(entry.index, entry.at)
            onIndexChanged: root.placeStart(entry.index, entry.at)
            Component.onCompleted: root.placeStart(entry.index, entry.at)

            ShellHairline {
                visible: entry.index > 0
                width: entry.width
                inset: 62
            }
            SectionRow {
                width: entry.width
                section: entry.model
                isActive: entry.index === root.activeIndex
                onSeek: seconds => root.seek(seconds)
            }
        }
    }
}
