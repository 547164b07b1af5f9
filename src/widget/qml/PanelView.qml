import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Widget

// The tabbed side-panel form of the in-call panel: "LiveAssist" tells whether
// live insights have begun to arrive, "Progression" marks the call's stage
// among the six, "Q&A" is to come. It only reads the call's state.
PHGlassContainer {
    id: root

    // Given by the host.
    property LiveCallState liveCallState
    // 0 LiveAssist, 1 Progression, 2 Q&A; a click on a tab sets it.
    property int selectedTab: 0

    readonly property var tabLabels: MeetingCardRules.tabLabels()
    // The latest insights' list model; only whether it is empty counts.
    readonly property var insights: liveCallState ? liveCallState.latestInsights : null
    readonly property bool hasInsights: insights !== null && insights.count > 0
    readonly property int currentStage: liveCallState ? MeetingCardRules.stageIndex(liveCallState.currentCallStage) : -1

    radius: 16
    width: 550
    height: MeetingCardRules.tabHeight(selectedTab)
    implicitWidth: 550
    implicitHeight: height

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The tab bar, at the leading edge.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 10
            spacing: 0

            Repeater {
                model: root.tabLabels
                delegate: PHPlainButton {
                    id: tab
                    required property int index
                    required property string modelData
                    readonly property bool selected: root.selectedTab === index
                    objectName: "tab" + index
                    accessibleName: modelData
                    focusRadius: 6
                    implicitWidth: tabLabel.implicitWidth + 24
                    implicitHeight: tabLabel.implicitHeight + 16
                    onClicked: root.selectedTab = index

                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: tab.selected ? Theme.alpha(Theme.phAccent, 0.15) : "transparent"
                    }
                    Row {
                        id: tabLabel
                        anchors.centerIn: parent
                        spacing: 4
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: MeetingCardRules.tabSymbol(tab.index)
                            size: 11
                            color: tab.selected ? Theme.phAccent : Theme.phShellDim
                        }
                        Text {
                            text: tab.modelData
                            font: Theme.app(11, Font.Medium)
                            color: tab.selected ? Theme.phAccent : Theme.phShellDim
                        }
                    }
                }
            }
            Item {
                Layout.fillWidth: true
            }
        }

        // The divider.
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 6
            implicitHeight: 1
            color: Theme.phHair
        }

        // LiveAssist.
        ColumnLayout {
            objectName: "liveAssistContent"
            visible: root.selectedTab === 0
            Layout.fillWidth: true
            Layout.fillHeight: !root.hasInsights
            Layout.topMargin: 8
            spacing: 8

            Item {
                visible: !root.hasInsights
                Layout.fillHeight: true
            }
            SymbolIcon {
                visible: !root.hasInsights
                Layout.alignment: Qt.AlignHCenter
                name: "waveform"
                size: 32
                color: Theme.phShellDim
            }
            Text {
                objectName: "liveAssistText"
                Layout.alignment: Qt.AlignHCenter
                Layout.margins: root.hasInsights ? 16 : 0
                text: root.hasInsights ? "Real-time insights will appear here" : "Listening for insights..."
                font: Theme.app(13)
                color: Theme.phShellDim
            }
            Item {
                visible: !root.hasInsights
                Layout.fillHeight: true
            }
        }

        // Progression: the six stages, the current one marked.
        ColumnLayout {
            objectName: "progressionContent"
            visible: root.selectedTab === 1
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 8

            Repeater {
                model: MeetingCardRules.stageLabels()
                delegate: RowLayout {
                    id: stageRow
                    required property int index
                    required property string modelData
                    readonly property bool current: root.currentStage === index
                    objectName: "stage" + index
                    spacing: 8

                    Rectangle {
                        implicitWidth: 8
                        implicitHeight: 8
                        radius: 4
                        color: stageRow.current ? Theme.phAccent : Theme.alpha(Theme.phShellDim, 0.4)
                    }
                    Text {
                        text: stageRow.modelData
                        font: Theme.app(12)
                        color: stageRow.current ? Theme.phShellBright : Theme.phShellDim
                    }
                }
            }
        }

        // Q&A, to come.
        ColumnLayout {
            objectName: "qaContent"
            visible: root.selectedTab === 2
            Layout.fillWidth: true
            Layout.fillHeight: true

            Item {
                Layout.fillHeight: true
            }
            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "bubble.left.and.bubble.right"
                size: 32
                color: Theme.phShellDim
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Q&A will be available here"
                font: Theme.app(13)
                color: Theme.phShellDim
            }
            Item {
                Layout.fillHeight: true
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
