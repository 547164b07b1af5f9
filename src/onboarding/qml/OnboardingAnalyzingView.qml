import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The analysis step: four discovery lines, ticked as the report fills in.
OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow
    property string message
    property string detail
    // A report (as the container hands it over), or nothing.
    property var report
    readonly property OnboardingAnalyzingModel model: analyzingModel

    objectName: "onboardingAnalyzingView"
    step: OnboardingStep.Analysis
    askWeight: 0.52

    OnboardingAnalyzingModel {
        id: analyzingModel
        onboarding: root.onboarding
        report: root.report
    }

    Column {
        width: parent.width
        spacing: 0

        Column {
            width: parent.width
            spacing: 11
            topPadding: 60
            bottomPadding: 25

            OnboardingTitle {
                text: root.message
            }
            Text {
                width: parent.width
                text: root.detail
                font: Theme.app(16)
                color: Theme.phShellDim
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }

        Rectangle {
            objectName: "discoveryCard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 640)
            height: lines.height
            radius: 16
            color: Theme.phShellCard
            border.color: Theme.phHair
            clip: true

            Column {
                id: lines
                width: parent.width

                Repeater {
                    model: analyzingModel.lines

                    Column {
                        required property string icon
                        required property string text
                        required property int itemState
                        required property bool isLast
                        required property int index

                        width: lines.width

                        DiscoveryItem {
                            objectName: "discovery:" + parent.index
                            width: parent.width
                            icon: parent.icon
                            text: parent.text
                            itemState: parent.itemState
                        }
                        Rectangle {
                            visible: !parent.isLast
                            width: parent.width
                            height: 1
                            color: Theme.phHair
                        }
                    }
                }
            }
        }

        Column {
            objectName: "analysisStalled"
            visible: analyzingModel.showsRetry
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 640)
            spacing: 8
            topPadding: 16

            Text {
                width: parent.width
                text: analyzingModel.errorText
                font: Theme.app(13)
                color: Theme.phError
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            PHPlainButton {
                objectName: "analysisRetryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: retryLabel.implicitWidth
                height: retryLabel.implicitHeight
                accessibleName: retryLabel.text
                onClicked: analyzingModel.retry()

                Text {
                    id: retryLabel
                    text: qsTr("Keep waiting")
                    font: Theme.app(13, Font.Medium)
                    color: Theme.phShellBright
                }
            }
        }
    }
}
