import QtQuick
import QtQuick.Shapes
import Parleyhound.Design
import Parleyhound.Preview
import Parleyhound.Widget

// The stop at progress `t`: a red arc turns purple as it grows round the
// shield while the recording is transcribed, closes in green, and a check
// badge pops in once it is done.
PHGlassContainer {
    id: frame

    property alias t: motion.t
    readonly property alias label: motion.label
    readonly property MotionFrame motion: MotionFrame {
        id: motion
        kind: MotionFrame.StopDone
    }

    radius: 22

    Item {
        width: 220
        height: row.implicitHeight

        Row {
            id: row
            leftPadding: 12
            rightPadding: 12
            topPadding: 8
            bottomPadding: 8
            spacing: 10

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 31
                height: 31

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.phHair
                }
                Shape {
                    objectName: "stopArc"
                    anchors.fill: parent
                    visible: motion.arcProgress > 0
                    scale: motion.pop

                    ShapePath {
                        strokeWidth: 2
                        strokeColor: motion.arcColor
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap

                        PathAngleArc {
                            centerX: 15.5
                            centerY: 15.5
                            radiusX: 14.5
                            radiusY: 14.5
                            startAngle: -90
                            sweepAngle: 360 * motion.arcProgress
                        }
                    }
                }
                WidgetShieldIcon {
                    anchors.centerIn: parent
                    size: 24
                }
                Item {
                    objectName: "checkBadge"
                    visible: motion.done
                    x: (parent.width - width) / 2 + 12
                    y: (parent.height - height) / 2 + 11
                    width: 12
                    height: 12
                    scale: motion.badgeScale
                    opacity: motion.badgeOpacity

                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width + 12
                        height: width
                        radius: width / 2
                        color: motion.badgeGreen
                        opacity: motion.badgeShadow * 0.3
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: motion.badgeGreen
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "checkmark"
                        color: "white"
                        size: 6.5
                    }
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    objectName: "stopTitle"
                    text: motion.title
                    font: Theme.app(13, Font.DemiBold)
                    color: Theme.phShellBright
                }
                Text {
                    objectName: "stopSubtitle"
                    text: motion.subtitle
                    font: Theme.app(10)
                    color: Theme.phShellMuted
                }
            }
        }
    }
}
