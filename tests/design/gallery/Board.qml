import QtQuick
import Parleyhound.Design

// One board of the gallery: a serif title and its cells, flowing in rows.
Column {
    id: board

    property string title
    property string subtitle
    default property alias cells: flow.data

    spacing: 20
    padding: 32
    width: 1200

    ShellScreenHeader {
        width: board.width - 64
        title: board.title
        subtitle: board.subtitle
    }
    Flow {
        id: flow
        width: board.width - 64
        spacing: 28
    }
}
