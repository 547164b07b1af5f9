import QtQuick
import Parleyhound.Design
import Parleyhound.RecorderUI

// A meeting application took the microphone: "<app> call detected", a
// reminder that both sides are recorded, the call kind, Record and Dismiss,
// 468 points wide; with a pre-meeting brief the brief card follows under a
// hairline.
PHGlassContainer {
    id: bar

    property string app
    // An OrvoBriefCard, or null for none.
    property var brief: null
    property bool isInternal: false
    property bool callKindUncertain: false

    readonly property bool hasBrief: brief !== null && brief.hasBrief

    signal toggleCallKind()
    signal record()
    signal dismiss()

    radius: 18

    Item {
        width: 468
        height: stack.implicitHeight + 20

        Column {
            id: stack
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 8

            Item {
                width: parent.width
                height: Math.max(shield.implicitHeight, titles.implicitHeight, dismissButton.implicitHeight)

                OrvoShield {
                    id: shield
                    anchors.verticalCenter: parent.verticalCenter
                    size: 24
                    status: "armed"
                }
                Column {
                    id: titles
                    anchors.left: shield.right
                    anchors.leftMargin: 10
                    anchors.right: kindChip.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        objectName: "detectedTitle"
                        width: parent.width
                        text: qsTr("%1 call detected").arg(bar.app)
                        textFormat: Text.PlainText
                        font: Theme.app(13, Font.DemiBold)
                        color: Theme.phShellBright
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Row {
                        width: parent.width
                        spacing: 4
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "person.2.fill"
                            color: Theme.phShellDim
                            size: 9
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 13
                            text: qsTr("Both sides recorded, tell participants")
                            font: Theme.app(10, Font.Medium)
                            color: Theme.phShellDim
                            elide: Text.ElideRight
                        }
                    }
                }
                OrvoCallKindChip {
                    id: kindChip
                    objectName: "callKindChip"
                    anchors.right: recordPill.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    isInternal: bar.isInternal
                    uncertain: bar.callKindUncertain
                    onClicked: bar.toggleCallKind()
                }
                RecordPill {
                    id: recordPill
                    objectName: "recordPill"
                    anchors.right: dismissButton.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: bar.record()
                }
                OrvoPressStyle {
                    id: dismissButton
                    objectName: "dismissButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.name: qsTr("Dismiss")
                    onClicked: bar.dismiss()
                    Rectangle {
                        implicitWidth: 26
                        implicitHeight: 26
                        width: 26
                        height: 26
                        radius: 13
                        color: Theme.fill
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "xmark"
                            color: Theme.phShellDim
                            size: 11
                        }
                    }
                }
            }

            Rectangle {
                visible: bar.hasBrief
                width: parent.width
                height: 1
                color: Theme.phHair
            }
            OrvoBriefView {
                objectName: "briefView"
                visible: bar.hasBrief
                width: parent.width
                card: bar.brief
            }
        }
    }

    // The accent outline over the glass.
    Rectangle {
        width: 468
        height: stack.implicitHeight + 20
        radius: 18
        color: "transparent"
        border.color: Theme.alpha(Theme.phAccent, 0.5)
        border.width: 1
    }
}
