import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The product buckets step: the buckets the analysis found, a form for one it
// missed, Continue, and a way to skip when it found none.
OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow
    readonly property OnboardingProductBucketsModel model: bucketsModel

    objectName: "onboardingProductBucketsView"
    step: onboarding ? onboarding.step : -1
    askWeight: 0.52

    OnboardingProductBucketsModel {
        id: bucketsModel
        onboarding: root.onboarding
        onShowCustomFieldChanged: {
            if (showCustomField)
                scrollToForm.restart();
        }
    }

    Component.onCompleted: bucketsModel.appeared()

    // Brings the opened form into view a moment after it opens.
    Timer {
        id: scrollToForm
        interval: 150
        onTriggered: {
            nameField.forceActiveFocus();
            scrollTo.to = Math.max(0, list.contentHeight - list.height);
            scrollTo.restart();
        }
    }
    NumberAnimation {
        id: scrollTo
        target: list
        property: "contentY"
        duration: 250
        easing.type: Easing.InOutQuad
    }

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
                text: qsTr("Which of these do you sell?")
            }
            Text {
                width: parent.width
                text: qsTr("We read these off your site. Pick the ones you personally sell, and skip the rest. Your live cues get built around what you choose.")
                font: Theme.app(16, Font.Light)
                color: Theme.phShellDim
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 850)
            spacing: 0

            Flickable {
                id: list
                objectName: "bucketList"
                width: parent.width
                height: Math.min(entries.height, Math.max(280, root.askHeight - 350))
                contentWidth: width
                contentHeight: entries.height
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: entries
                    width: list.width
                    spacing: 12

                    Column {
                        objectName: "bucketsEmptyNotice"
                        visible: bucketsModel.showsEmptyNotice
                        width: parent.width
                        spacing: 10
                        topPadding: 34
                        bottomPadding: 34
                        leftPadding: 24
                        rightPadding: 24

                        Text {
                            width: parent.width - 48
                            text: qsTr("We could not read your products off your site.")
                            font: Theme.app(15, Font.Medium)
                            color: Theme.phShellBright
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            width: parent.width - 48
                            text: qsTr("It happens with sites that build their pages in the browser. Add what you sell and your live cues get tuned to it.")
                            font: Theme.app(14)
                            color: Theme.phShellDim
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                        }
                        Item {
                            width: parent.width - 48
                            height: addWhat.height + 2

                            PHPlainButton {
                                id: addWhat
                                objectName: "addWhatYouSellButton"
                                y: 2
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: addWhatLabel.implicitWidth
                                height: addWhatLabel.implicitHeight
                                accessibleName: addWhatLabel.text
                                onClicked: bucketsModel.showCustomField = true

                                Text {
                                    id: addWhatLabel
                                    text: qsTr("Add what you sell")
                                    font: Theme.app(14, Font.DemiBold)
                                    color: Theme.phAccent
                                }
                            }
                        }
                    }

                    Repeater {
                        model: bucketsModel.buckets

                        BucketCard {
                            required property int index
                            required property string bucketName
                            required property string bucketDescription
                            required hasDescription
                            required isSelected

                            objectName: "bucket:" + bucketName
                            width: entries.width
                            height: implicitHeight
                            name: bucketName
                            description: bucketDescription
                            onClicked: bucketsModel.toggle(index)
                        }
                    }

                    Rectangle {
                        objectName: "bucketForm"
                        visible: bucketsModel.showCustomField
                        width: parent.width
                        height: form.height
                        radius: 16
                        color: Theme.phShellCard
                        border.color: Theme.alpha(Theme.phAccent, 0.4)

                        Column {
                            id: form
                            width: parent.width
                            padding: 20
                            spacing: 10

                            Repeater {
                                model: [
                                    { name: "bucketNameField", placeholder: qsTr("Product/service name"), strong: true },
                                    { name: "bucketDescriptionField", placeholder: qsTr("Brief description"), strong: false }
                                ]

                                Rectangle {
                                    required property var modelData

                                    width: form.width - 40
                                    height: input.implicitHeight + 32
                                    radius: 12
                                    color: Theme.phShellCardAlt

                                    TextInput {
                                        id: input
                                        objectName: modelData.name
                                        x: 16
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 32
                                        text: modelData.strong ? bucketsModel.customName : bucketsModel.customDesc
                                        font: modelData.strong ? Theme.app(16, Font.DemiBold) : Theme.app(16)
                                        color: modelData.strong ? Theme.phShellBright : Theme.phShellDim
                                        selectionColor: Theme.alpha(Theme.phAccent, 0.2)
                                        selectedTextColor: Theme.phShellBright
                                        clip: true
                                        activeFocusOnTab: true
                                        Accessible.role: Accessible.EditableText
                                        Accessible.name: modelData.placeholder
                                        Component.onCompleted: {
                                            if (modelData.strong)
                                                nameField.target = input;
                                            else
                                                descriptionField.target = input;
                                        }
                                        // Tab and Shift+Tab move between the two fields.
                                        Keys.onTabPressed: event => event.accepted = root.focusOther(modelData.strong)
                                        Keys.onBacktabPressed: event => event.accepted = root.focusOther(modelData.strong)
                                        onTextEdited: {
                                            if (modelData.strong)
                                                bucketsModel.customName = text;
                                            else
                                                bucketsModel.customDesc = text;
                                        }
                                        onAccepted: bucketsModel.add()

                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            visible: input.text.length === 0
                                            text: modelData.placeholder
                                            font: input.font
                                            color: Theme.phShellChevron
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Item {
                        objectName: "customFieldBottom"
                        visible: bucketsModel.showCustomField
                        width: parent.width
                        height: 1
                    }
                }
            }

            Item {
                width: parent.width
                height: toggle.height + 20

                PHPlainButton {
                    id: toggle
                    objectName: "bucketFormToggle"
                    y: 20
                    width: toggleRow.implicitWidth
                    height: toggleRow.implicitHeight
                    accessibleName: toggleLabel.text
                    onClicked: bucketsModel.toggleForm()

                    Row {
                        id: toggleRow
                        spacing: 6

                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: bucketsModel.showCustomField ? "xmark" : "plus"
                            size: 16
                            color: Theme.phShellBright
                        }
                        Text {
                            id: toggleLabel
                            text: bucketsModel.showCustomField ? qsTr("Cancel") : qsTr("Add one we missed")
                            font: Theme.app(16, Font.Medium)
                            color: Theme.phShellBright
                        }
                    }
                }
            }
        }

        Row {
            objectName: "bucketsError"
            visible: bucketsModel.errorText.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 16
            spacing: 6

            SymbolIcon {
                name: "xmark.circle.fill"
                size: 13
                color: Theme.phError
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                width: Math.min(implicitWidth, root.askWidth - 40)
                text: bucketsModel.errorText
                font: Theme.app(13)
                color: Theme.phError
                wrapMode: Text.WordWrap
            }
        }

        Item {
            width: parent.width
            height: 25 + 48 + 25

            OnboardingActionButton {
                objectName: "bucketsContinueButton"
                y: 25
                anchors.horizontalCenter: parent.horizontalCenter
                title: qsTr("Continue")
                loadingTitle: qsTr("Saving\u2026")
                isActive: bucketsModel.selectedCount > 0
                isLoading: bucketsModel.isSaving
                onClicked: bucketsModel.continueOn()
            }
        }

        Column {
            objectName: "bucketsSkip"
            visible: bucketsModel.showsSkip
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            topPadding: 4
            bottomPadding: 20

            PHPlainButton {
                objectName: "bucketsSkipButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: skipLabel.implicitWidth
                height: skipLabel.implicitHeight
                accessibleName: skipLabel.text
                onClicked: bucketsModel.skip()

                Text {
                    id: skipLabel
                    text: qsTr("I will add these later")
                    font: Theme.app(13, Font.Medium)
                    color: Theme.phShellMuted
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Your cues will lean on the call itself until you do.")
                font: Theme.app(12)
                color: Theme.phShellLabel
            }
        }
    }

    QtObject {
        id: nameField
        property Item target
        function forceActiveFocus() {
            if (target)
                target.forceActiveFocus();
        }
    }
    QtObject {
        id: descriptionField
        property Item target
    }

    // Moves the focus from one field of the form to the other; false when the
    // other is not there.
    function focusOther(fromName) {
        const other = fromName ? descriptionField.target : nameField.target;
        if (!other)
            return false;
        other.forceActiveFocus(Qt.TabFocusReason);
        return true;
    }
}
