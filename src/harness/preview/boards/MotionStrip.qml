import QtQuick
import Parleyhound.Design

// One film strip of the motion board: its caption over its cells, side by
// side (the strip's children, one MotionCell a moment).
Column {
    id: strip

    property string caption
    default property alias cells: row.data

    spacing: 10

    Text {
        objectName: "stripCaption"
        text: strip.caption
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Theme.alpha(Theme.phShellCard, 0.85)
    }
    Row {
        id: row
        objectName: "stripCells"
        spacing: 11
    }
}
