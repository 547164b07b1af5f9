import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The who-you-sell-to step: every company size the seller sells into.
OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow
    property var businessTypes: ["Small", "Medium", "Enterprise"]
    readonly property OnboardingWhoYouSellToModel model: sizesModel

    objectName: "onboardingWhoYouSellToView"
    step: onboarding ? onboarding.step : -1
    askWeight: 0.52

    OnboardingWhoYouSellToModel {
        id: sizesModel
        onboarding: root.onboarding
        businessTypes: root.businessTypes
    }

    Component.onCompleted: sizesModel.prefill()

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 1064)
        spacing: 0

        Column {
            width: parent.width
            spacing: 11
            topPadding: 60
            bottomPadding: 25

            OnboardingTitle {
                text: qsTr("Who do you sell to?")
            }
            Text {
                width: parent.width
                text: qsTr("Pick every size you sell into. It changes which objections we arm you for.")
                font: Theme.app(16)
                color: Theme.phShellDim
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }

        Rectangle {
            objectName: "sizesCard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 640)
            height: rows.height
            radius: 16
            color: Theme.phShellCard
            border.color: Theme.phHair
            clip: true

            Column {
                id: rows
                width: parent.width

                Repeater {
                    model: sizesModel.rows

                    Column {
                        required property string value
                        required property string label
                        required property string detail
                        required property bool isSelected
                        required property bool isLast

                        width: rows.width

                        BusinessTypeRow {
                            objectName: "size:" + parent.value
                            width: parent.width
                            height: implicitHeight
                            label: parent.label
                            detail: parent.detail
                            isSelected: parent.isSelected
                            onClicked: sizesModel.toggle(parent.value)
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

        Text {
            objectName: "sizesError"
            visible: sizesModel.errorText.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 640)
            topPadding: 16
            text: sizesModel.errorText
            font: Theme.app(13)
            color: Theme.phError
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item {
            width: parent.width
            height: 30 + 48

            OnboardingActionButton {
                objectName: "sizesContinueButton"
                y: 30
                anchors.horizontalCenter: parent.horizontalCenter
                title: qsTr("Continue")
                loadingTitle: qsTr("Saving\u2026")
                isActive: sizesModel.selectedTypes.length > 0
                isLoading: sizesModel.isSaving
                onClicked: sizesModel.continueOn()
            }
        }
    }
}
