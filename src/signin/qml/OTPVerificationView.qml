import QtQuick
import Parleyhound.Design
import Parleyhound.SignIn

// The window while the signed-in account's e-mail address is not confirmed:
// the six-digit code the backend sent, a countdown before a new code may be
// asked for, and "Back", which signs out.
PHAuthWrapper {
    id: root

    // The session, handed over by the window.
    property var session: null
    readonly property OTPVerificationScreen screen: OTPVerificationScreen {
        session: root.session
        email: root.session ? root.session.email : ""
    }

    objectName: "otpVerificationView"
    title: qsTr("Email Verification")
    subtitle: qsTr("We have sent a code to your email ") + root.screen.maskedEmail
    showBackButton: true
    backAction: () => root.screen.back()

    // The code input takes the focus once the screen is in the window.
    Timer {
        interval: 0
        running: true
        onTriggered: codeInput.focusEntry()
    }

    Column {
        width: parent.width
        spacing: 20
        topPadding: 8
        bottomPadding: 8

        Item {
            width: parent.width
            height: codeInput.height + 40

            PHOTPInput {
                id: codeInput
                objectName: "codeInput"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                maxLength: 6
                value: root.screen.otp
                onValueChanged: root.screen.otp = value
                onSubmitted: root.screen.submit()
            }
        }

        ErrorLine {
            objectName: "errorLine"
            centred: true
            text: root.screen.errorMessage
        }

        PHPrimaryButton {
            objectName: "verifyButton"
            width: parent.width
            title: qsTr("Verify")
            isLoading: root.screen.isVerifying
            isDisabled: root.screen.otp.length < 6
            onClicked: root.screen.submit()
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            topPadding: 4

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Didn't receive code?")
                    font: Theme.app(13)
                    color: Theme.phShellMuted
                }

                PHPlainButton {
                    id: resendButton
                    objectName: "resendButton"
                    visible: root.screen.resendEnabled
                    anchors.verticalCenter: parent.verticalCenter
                    width: resendRow.implicitWidth
                    height: resendRow.implicitHeight
                    accessibleName: qsTr("Resend")
                    onClicked: root.screen.resend()

                    Row {
                        id: resendRow
                        spacing: 4

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Resend")
                            font: Theme.app(13)
                            color: Theme.phAccent
                        }
                        Spinner {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.screen.isResending
                            size: 11
                            color: Theme.phAccent
                        }
                    }
                }

                Text {
                    objectName: "countdown"
                    visible: !root.screen.resendEnabled
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Resend, ") + root.screen.countdownText
                    font: Theme.app(13)
                    color: Theme.alpha(Theme.phAccent, 0.4)
                }
            }

            Text {
                objectName: "resendStatus"
                visible: text.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.screen.resendStatus
                font: Theme.app(13)
                color: text.indexOf("✅") >= 0 ? Theme.phAccent : Theme.phError
            }
        }
    }
}
