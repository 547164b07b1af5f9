import QtQuick
import Parleyhound.Design
import Parleyhound.Preview

// The record tap at progress `t`: the ring turns from purple to red and
// springs, the meter spins up from the left, the timer starts and the stop
// button grows in with one overshoot.
PHGlassContainer {
    id: frame

    property alias t: motion.t
    readonly property alias label: motion.label
    readonly property MotionFrame motion: MotionFrame {
        id: motion
        kind: MotionFrame.RecordTap
    }

    radius: 24

    Row {
        leftPadding: 11
        rightPadding: 11
        topPadding: 6
        bottomPadding: 6
        spacing: 9

        MorphShield {
            objectName: "tapShield"
            anchors.verticalCenter: parent.verticalCenter
            ringColor: motion.ringColor
            ringWidth: motion.ringWidth
            glow: motion.glow
            glowColor: motion.tintRed
            size: 24
        }
        FilmWaveform {
            objectName: "tapWaveform"
            anchors.verticalCenter: parent.verticalCenter
            heights: motion.barHeights
            color: Theme.phShellBright
        }
        Text {
            objectName: "tapTimer"
            anchors.verticalCenter: parent.verticalCenter
            text: motion.timerText
            font: Theme.appDigits(13, Font.DemiBold)
            color: Theme.phShellBright
            opacity: motion.timerOpacity
        }
        MotionStopSquare {
            objectName: "tapStop"
            anchors.verticalCenter: parent.verticalCenter
            tint: motion.tintRed
            tintOpacity: motion.stopTint
            shadow: motion.stopShadow
            scale: motion.stopScale
            opacity: motion.stopOpacity
        }
    }
}
