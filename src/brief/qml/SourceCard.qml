import QtQuick
import Parleyhound.Brief
import Parleyhound.Design

// One source of the brief: its icon and title, then its lines (a gap for a
// blank line, "Label: value" with the label bold, an attendee list as rows).
Rectangle {
    id: root

    property string title
    property string symbol
    property RowsModel lines

    implicitHeight: column.implicitHeight + 32
    radius: 14
    color: Theme.phShellCard
    border.width: 1
    border.color: Theme.phHair

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 10

        Row {
            spacing: 8
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: Icons.has(root.symbol) ? root.symbol : "doc.text"
                size: 13
                color: Theme.phShellBright
            }
            Text {
                text: root.title
                font: Theme.app(13, Font.DemiBold)
                color: Theme.phShellBright
            }
        }
        Column {
            width: parent.width
            spacing: 6
            Repeater {
                model: root.lines
                delegate: Item {
                    id: line
                    required property string kind
                    required property string text
                    required property string label
                    required property string value
                    required property string items

                    width: column.width
                    implicitHeight: kind === "gap" ? 4 : (kind === "list" ? list.implicitHeight : inline.implicitHeight)

                    Text {
                        id: inline
                        visible: line.kind === "plain" || line.kind === "labelled"
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: line.kind === "labelled" ? Text.StyledText : Text.PlainText
                        font: Theme.app(13)
                        color: Theme.phShellBright
                        text: line.kind === "labelled"
                              ? "<b>" + line.label.replace(/&/g, "&amp;").replace(/</g, "&lt;") + ": </b><font color=\""
                                + Theme.phShellBody + "\">" + line.value.replace(/&/g, "&amp;").replace(/</g, "&lt;")
                                + "</font>"
                              : line.text
                    }
                    Column {
                        id: list
                        visible: line.kind === "list"
                        width: parent.width
                        spacing: 4
                        Text {
                            text: line.label + ":"
                            font: Theme.app(13, Font.DemiBold)
                            color: Theme.phShellBright
                        }
                        Repeater {
                            model: line.kind === "list" ? line.items.split("\n") : []
                            delegate: Row {
                                required property string modelData
                                x: 4
                                spacing: 8
                                Rectangle {
                                    y: 7
                                    width: 4
                                    height: 4
                                    radius: 2
                                    color: Theme.alpha(Theme.phShellBody, 0.7)
                                }
                                Text {
                                    width: list.width - 16
                                    wrapMode: Text.Wrap
                                    text: parent.modelData
                                    font: Theme.app(13)
                                    color: Theme.phShellBody
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
