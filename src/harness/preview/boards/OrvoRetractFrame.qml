import QtQuick
import Parleyhound.Design
import Parleyhound.Preview
import Parleyhound.RecorderUI

// The retract at progress `t`: the expanded card narrows to the recording
// pill with its shield pinned in place, while the body below fades and is
// clipped away.
PHGlassContainer {
    id: frame

    property alias t: motion.t
    readonly property alias label: motion.label
    readonly property MotionFrame motion: MotionFrame {
        id: motion
        kind: MotionFrame.Retract
    }

    radius: motion.cornerRadius

    Column {
        width: motion.cardWidth

        Item {
            objectName: "retractPill"
            width: parent.width
            height: pill.implicitHeight

            Row {
                id: pill
                x: 11
                topPadding: motion.pillPadding
                bottomPadding: motion.pillPadding
                spacing: 9

                MorphShield {
                    anchors.verticalCenter: parent.verticalCenter
                    ringColor: motion.ringColor
                    ringWidth: motion.ringWidth
                    glow: motion.glow
                    glowColor: motion.tintRed
                    size: 24
                }
                FilmWaveform {
                    anchors.verticalCenter: parent.verticalCenter
                    heights: motion.barHeights
                    color: Theme.phShellBright
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: SampleLevelsData.elapsed
                    font: Theme.appDigits(13, Font.DemiBold)
                    color: Theme.phShellBright
                    wrapMode: Text.NoWrap
                }
            }
            MotionStopSquare {
                anchors.right: parent.right
                anchors.rightMargin: 11
                anchors.verticalCenter: parent.verticalCenter
                tint: motion.tintRed
                tintOpacity: motion.stopTint
            }
        }

        Item {
            objectName: "retractBody"
            width: parent.width
            height: motion.bodyHeight
            opacity: motion.bodyOpacity
            clip: true

            Column {
                width: parent.width
                spacing: 10

                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.phHair
                }
                Row {
                    leftPadding: 14
                    rightPadding: 14
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("SIGNALS")
                        font: Theme.tracked(Theme.app(9, Font.Bold), 0.6)
                        color: Theme.phShellLabel
                    }
                    OrvoSignalChip {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "flag.fill"
                        text: qsTr("Competitor · Dialwell")
                    }
                }
                Text {
                    leftPadding: 14
                    rightPadding: 14
                    text: qsTr("You — Thanks for hopping on…")
                    font: Theme.app(13)
                    color: Theme.phShellBody
                }
                Text {
                    leftPadding: 14
                    rightPadding: 14
                    text: qsTr("Them — We pay Dialwell $3,800 a month.")
                    font: Theme.app(13)
                    color: Theme.phShellBody
                }
            }
        }
    }
}
