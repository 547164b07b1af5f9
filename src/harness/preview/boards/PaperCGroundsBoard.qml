import QtQuick
import QtQuick.Shapes
import Parleyhound.Design
import Parleyhound.RecorderUI
import Parleyhound.Preview

// How the recorder's floating widget reads over what it floats above: a
// white slide, a dark editor and a busy photograph side by side, each under
// the same four widget forms (idle bar, recording shield, summary card, error
// bar) with the same fixed inputs. Nothing here reaches the recorder; every
// action does nothing. Nothing clips a ground to its panel: the photograph's
// circles reach over the dark panel and past the board's edge.
Item {
    id: board

    readonly property var grounds: [
        {
            "label": "WHITE SLIDE",
            "kind": "slide"
        },
        {
            "label": "DARK IDE",
            "kind": "ide"
        },
        {
            "label": "BUSY / PHOTO",
            "kind": "photo"
        }
    ]

    width: 1140
    height: 660

    GroundsBoardData {
        id: summary
    }

    Row {
        objectName: "panels"
        anchors.centerIn: parent
        spacing: 0

        Repeater {
            model: board.grounds

            Item {
                id: panel

                required property var modelData
                required property int index

                objectName: "panel" + index
                width: 380
                height: board.height

                Rectangle {
                    anchors.fill: parent
                    visible: panel.modelData.kind !== "photo"
                    color: panel.modelData.kind === "slide" ? Theme.card : Theme.fromHex("1E1E1E")
                }
                Loader {
                    anchors.fill: parent
                    active: panel.modelData.kind === "photo"
                    sourceComponent: busyPhoto
                }

                Column {
                    objectName: "widgetColumn" + panel.index
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 18

                    Text {
                        objectName: "groundLabel"
                        text: panel.modelData.label
                        font: Theme.app(10, Font.Bold)
                        color: "gray"
                    }
                    Item {
                        width: parent.width
                        height: idle.height
                        OrvoIdleBar {
                            id: idle
                            objectName: "idleBar"
                            anchors.horizontalCenter: parent.horizontalCenter
                            barWidth: parent.width
                            onRecord: {}
                        }
                    }
                    OrvoShieldRecording {
                        objectName: "shieldRecording"
                        elapsed: SampleLevelsData.elapsed
                        // The meter shows the newest of the sample levels.
                        level: SampleLevelsData.levels[SampleLevelsData.levels.length - 1]
                        onStop: {}
                        onTap: {}
                    }
                    OrvoSummaryCard {
                        objectName: "summaryCard"
                        headline: summary.headline
                        actions: summary.actions
                        moreCount: summary.moreCount
                        onDismiss: {}
                        onOpen: {}
                    }
                    OrvoErrorBar {
                        objectName: "errorBar"
                        message: qsTr("Check microphone access")
                        onFix: {}
                    }
                }
            }
        }
    }

    // A busy photograph: a diagonal gradient under 26 faint circles, each
    // placed from the panel's centre.
    Component {
        id: busyPhoto

        Item {
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeWidth: -1
                    fillGradient: LinearGradient {
                        x1: 0
                        y1: 0
                        x2: 380
                        y2: board.height
                        GradientStop {
                            position: 0
                            color: Theme.fromHex("2E5A88")
                        }
                        GradientStop {
                            position: 0.5
                            color: Theme.fromHex("8A6B3F")
                        }
                        GradientStop {
                            position: 1
                            color: Theme.fromHex("3F6B4A")
                        }
                    }
                    startX: 0
                    startY: 0
                    PathLine {
                        x: 380
                        y: 0
                    }
                    PathLine {
                        x: 380
                        y: board.height
                    }
                    PathLine {
                        x: 0
                        y: board.height
                    }
                    PathLine {
                        x: 0
                        y: 0
                    }
                }
            }
            Repeater {
                model: 26
                Rectangle {
                    required property int index
                    readonly property real diameter: (index % 7) * 22 + 30
                    objectName: "circle" + index
                    width: diameter
                    height: diameter
                    radius: diameter / 2
                    x: parent.width / 2 + ((index * 53) % 300) - 150 - diameter / 2
                    y: parent.height / 2 + ((index * 89) % 620) - 310 - diameter / 2
                    color: Theme.alpha(Theme.card, index % 2 === 0 ? 0.1 : 0.04)
                }
            }
        }
    }
}
