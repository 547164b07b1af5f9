import QtQuick
import Parleyhound.Design

// "SIGNALS" and one chip per spotted signal (rows with "signalId", "kind":
// "competitor" or "pricing", and "text"), in the model's order; nothing when
// there is none. Chips scale in from 0.9 and the others make room.
Item {
    id: signalsRow

    property var model: null
    readonly property int count: model ? model.count ?? repeater.count : 0

    visible: count > 0
    implicitWidth: visible ? row.implicitWidth : 0
    implicitHeight: visible ? row.implicitHeight : 0

    Row {
        id: row
        spacing: 6

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("SIGNALS")
            font: Theme.tracked(Theme.app(9, Font.Bold), 0.6)
            color: Theme.phShellDim
        }
        Repeater {
            id: repeater
            model: signalsRow.model

            OrvoSignalChip {
                required property string kind
                required text
                objectName: "signal:" + kind
                anchors.verticalCenter: parent.verticalCenter
                icon: kind === "pricing" ? "dollarsign.circle.fill" : "flag.fill"
                tint: kind === "pricing" ? Theme.phSuccess : Theme.phAccent
            }
        }

        add: Transition {
            NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
        }
        move: Transition {
            NumberAnimation { property: "x"; duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
        }
    }
}
