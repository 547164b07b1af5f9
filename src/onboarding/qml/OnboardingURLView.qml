import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The company website step: the website field and "Analyze my company".
OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow
    readonly property OnboardingURLModel model: urlModel

    objectName: "onboardingURLView"
    step: onboarding ? onboarding.step : -1
    askWeight: 0.52

    OnboardingURLModel {
        id: urlModel
        onboarding: root.onboarding
        flow: root.flow
    }

    Component.onCompleted: urlModel.prefill()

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
                objectName: "urlTitle"
                text: urlModel.title
            }
            Text {
                objectName: "urlSubtitle"
                width: parent.width
                text: urlModel.subtitle
                font: Theme.app(16)
                color: Theme.phShellDim
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 640)
            height: card.height
            radius: 16
            color: Theme.phShellCard
            border.color: Theme.phHair

            Column {
                id: card
                width: parent.width
                spacing: 11
                leftPadding: 20
                rightPadding: 20
                topPadding: 25
                bottomPadding: 25

                Row {
                    spacing: 10

                    SymbolIcon {
                        name: "globe"
                        size: 24
                        color: Theme.phShellMuted
                    }
                    Text {
                        topPadding: 3
                        text: qsTr("Company website")
                        font: Theme.app(16)
                        color: Theme.phShellMuted
                    }
                }

                Rectangle {
                    width: card.width - 40
                    height: 50
                    radius: 12
                    color: Theme.phInputRow

                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16

                        Text {
                            id: prefix
                            anchors.verticalCenter: parent.verticalCenter
                            text: "http://"
                            font: Theme.app(16)
                            color: Theme.phInputPrefix
                        }
                        TextInput {
                            id: field
                            objectName: "websiteField"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - prefix.width
                            text: urlModel.url
                            font: Theme.app(16)
                            color: Theme.phShellBright
                            selectionColor: Theme.alpha(Theme.phAccent, 0.2)
                            selectedTextColor: Theme.phShellBright
                            clip: true
                            focus: true
                            activeFocusOnTab: true
                            Accessible.role: Accessible.EditableText
                            Accessible.name: qsTr("Company website")
                            onTextEdited: urlModel.url = text
                            onAccepted: urlModel.submit()

                            Text {
                                objectName: "websitePlaceholder"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: field.text.length === 0
                                text: "yourcompany.com"
                                font: Theme.app(16)
                                color: Theme.phShellDim
                            }
                        }
                    }
                }

                Row {
                    objectName: "urlError"
                    visible: urlModel.urlError.length > 0
                    width: card.width - 40
                    leftPadding: 24
                    rightPadding: 24
                    spacing: 6

                    SymbolIcon {
                        name: "exclamationmark.triangle.fill"
                        size: 12
                        color: Theme.phError
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "urlErrorText"
                        width: parent.width - 66
                        text: urlModel.urlError
                        font: Theme.app(12)
                        color: Theme.phError
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }

        Column {
            objectName: "urlErrorBlock"
            visible: urlModel.errorText.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 640)
            spacing: 8
            topPadding: 16

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6

                SymbolIcon {
                    name: "xmark.circle.fill"
                    size: 13
                    color: Theme.phError
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "urlStateError"
                    width: Math.min(implicitWidth, 600)
                    text: urlModel.errorText
                    font: Theme.app(13)
                    color: Theme.phError
                    wrapMode: Text.WordWrap
                }
            }
            PHPlainButton {
                objectName: "backToLoginButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: urlModel.showsBackToLogin
                width: backLabel.implicitWidth
                height: backLabel.implicitHeight
                accessibleName: backLabel.text
                onClicked: urlModel.backToLogin()

                Text {
                    id: backLabel
                    text: qsTr("\u2190 Back to log in")
                    font: Theme.app(13, Font.Medium)
                    color: Theme.phShellBright
                }
            }
            PHPlainButton {
                objectName: "resumeRetryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: urlModel.showsRetry
                width: retryLabel.implicitWidth
                height: retryLabel.implicitHeight
                accessibleName: retryLabel.text
                onClicked: urlModel.retry()

                Text {
                    id: retryLabel
                    text: qsTr("Try again")
                    font: Theme.app(13, Font.Medium)
                    color: Theme.phShellBright
                }
            }
        }

        Item {
            width: parent.width
            height: 30
        }
        OnboardingActionButton {
            objectName: "analyzeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            title: qsTr("Analyze my company")
            loadingTitle: qsTr("Starting analysis\u2026")
            isActive: urlModel.hasWebsite
            isLoading: urlModel.isStarting
            onClicked: urlModel.submit()
        }
    }
}
