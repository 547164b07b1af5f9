import QtQuick
import Parleyhound.Preview

// The recorder widget's three transitions as film strips, each frame drawn at
// one of the moments `ts`: the record tap, the retract of the expanded card
// and the stop through processing to done. Static: nothing advances.
Item {
    id: board

    property var ts: [0.0, 0.35, 0.7, 0.85, 1.0]

    implicitWidth: 1360
    implicitHeight: 720
    width: implicitWidth
    height: implicitHeight

    BoardBackdrop {
        anchors.fill: parent
    }

    Column {
        objectName: "strips"
        anchors.centerIn: parent
        padding: 36
        spacing: 26

        MotionStrip {
            objectName: "recordTapStrip"
            caption: "T1 · Record tap → live  (purple ring → red spring · waveform spin-up · timer 00:00)"
            Repeater {
                model: board.ts

                MotionCell {
                    id: tapCell
                    required property real modelData
                    t: modelData
                    OrvoRecordTapFrame {
                        t: tapCell.modelData
                    }
                }
            }
        }
        MotionStrip {
            objectName: "retractStrip"
            caption: "T2 · Retract morph  (expanded card → shield pill · shield pinned · body fades/clips)"
            Repeater {
                model: board.ts

                MotionCell {
                    id: retractCell
                    required property real modelData
                    t: modelData
                    OrvoRetractFrame {
                        t: retractCell.modelData
                    }
                }
            }
        }
        MotionStrip {
            objectName: "stopDoneStrip"
            caption: "T3 · Stop → processing → done  (red ring → purple arc grows → green check)"
            Repeater {
                model: board.ts

                MotionCell {
                    id: stopCell
                    required property real modelData
                    t: modelData
                    OrvoStopDoneFrame {
                        t: stopCell.modelData
                    }
                }
            }
        }
    }
}
