import QtQuick
import Parleyhound.Design

// The outline of a call: a card of rows, one per section, the one holding
// the playback position highlighted; clicking a row seeks to its start.
ShellCard {
    id: root

    // { at, title, note, speaker, captured } per section, by start time.
    property var sections: []
    property real position: 0
    readonly property int activeIndex: Kit.activeSectionIndex(sections.map(s => s.at), position)

    signal seek(real seconds)

    flush: true

    Repeater {
        model: root.sections

        Column {
            id: entry

            required property int index
            required property var modelData

            width: root.width

            ShellHairline {
                visible: entry.index > 0
                width: entry.width
                inset: 62
            }
            SectionRow {
                width: entry.width
                section: entry.modelData
                isActive: entry.index === root.activeIndex
                onSeek: seconds => root.seek(seconds)
            }
        }
    }
}
