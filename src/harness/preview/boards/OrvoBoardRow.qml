import QtQuick
import Parleyhound.Design

// One row of the recorder widget's states board: its numbered caption above
// the widget's view, which is given as the row's child.
Column {
    id: row

    property string caption

    spacing: 10

    Text {
        objectName: "rowCaption"
        text: row.caption
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Theme.alpha(Theme.phShellCard, 0.85)
    }
}
