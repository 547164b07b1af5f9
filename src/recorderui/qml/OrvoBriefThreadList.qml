import QtQuick
import Parleyhound.Design

// Thread rows of the brief card (rows with "threadId", "text", "owner" and
// "resolved"), each keyed by its thread: an open one behind a circle that
// resolves it, a handled one struck through behind an arrow that reopens it.
// Rows fade in and out.
ListView {
    id: list

    signal toggled(string threadId)

    height: contentHeight
    interactive: false
    spacing: 5

    delegate: Row {
        id: row
        required property string threadId
        required property string text
        required property string owner
        required property bool resolved
        objectName: "thread:" + threadId
        width: list.width
        spacing: 8

        OrvoPressStyle {
            objectName: "threadToggle"
            Accessible.name: row.resolved ? qsTr("Reopen") : qsTr("Resolve")
            onClicked: list.toggled(row.threadId)
            Item {
                implicitWidth: 14
                implicitHeight: 14
                SymbolIcon {
                    anchors.centerIn: parent
                    name: row.resolved ? "arrow.uturn.backward.circle" : "circle"
                    color: row.resolved ? Theme.phShellDim : Theme.phAccent
                    size: 14
                }
            }
        }
        Column {
            width: row.width - 22
            spacing: 2
            Text {
                width: parent.width
                text: row.text
                textFormat: Text.PlainText
                font: {
                    const face = Theme.app(12);
                    face.strikeout = row.resolved;
                    return face;
                }
                color: row.resolved ? Theme.phShellDim : Theme.phShellBody
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                text: row.owner
                font: Theme.tracked(Theme.app(9, Font.DemiBold), 0.4)
                color: Theme.phShellDim
            }
        }
    }

    add: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: OrvoMotion.widgetDuration }
    }
    remove: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: OrvoMotion.widgetDuration }
    }
    displaced: Transition {
        NumberAnimation { property: "y"; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
    }
}
