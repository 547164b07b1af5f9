import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.SignIn

// Ask for a password-reset link; once asked, only the confirmation and the
// way back remain.
PHAuthWrapper {
    id: root

    required property AuthFlow flow
    readonly property ForgotPasswordScreen screen: ForgotPasswordScreen {
        flow: root.flow
    }
    readonly property int routeKind: AuthRoute.ForgotPassword
    readonly property string routeToken: ""

    function focusFirst() {
        if (root.screen.linkSent)
            backButton.forceActiveFocus();
        else
            emailField.focusEntry();
    }

    StackView.onActivated: focusFirst()
    objectName: "forgotPasswordView"
    title: root.screen.linkSent ? qsTr("Reset Link Sent") : qsTr("Forgot Your Password?")
    subtitle: root.screen.linkSent
              ? qsTr("We have sent a password reset link to your email. Please check your inbox.")
              : qsTr("Please enter your email and we'll send you a password reset link.")

    Connections {
        target: root.screen
        function onLinkSentChanged() {
            root.focusFirst();
        }
    }

    Column {
        width: parent.width
        spacing: 20
        topPadding: 8
        bottomPadding: 8

        PHTextField {
            id: emailField
            objectName: "emailField"
            visible: !root.screen.linkSent
            width: parent.width
            label: qsTr("Email Address")
            placeholder: "name@company.com"
            keyboardType: "email"
            text: root.screen.email
            onTextChanged: root.screen.email = text
            onSubmitted: root.screen.submit()
        }

        ErrorLine {
            objectName: "errorLine"
            visible: !root.screen.linkSent && text.length > 0
            text: root.screen.errorMessage
        }

        PHPrimaryButton {
            objectName: "sendLinkButton"
            visible: !root.screen.linkSent
            width: parent.width
            title: qsTr("Send Reset Link")
            isLoading: root.screen.isLoading
            isDisabled: root.screen.email.length === 0
            onClicked: root.screen.submit()
        }

        Item {
            width: parent.width
            height: backButton.height + 4

            PHPlainButton {
                id: backButton
                objectName: "backToLoginButton"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                width: backLabel.implicitWidth
                height: backLabel.implicitHeight
                accessibleName: backLabel.text
                onClicked: root.flow.pop()

                Text {
                    id: backLabel
                    text: qsTr("Back to Log in")
                    font: Theme.app(13)
                    color: Theme.phAccent
                }
            }
        }
    }
}
