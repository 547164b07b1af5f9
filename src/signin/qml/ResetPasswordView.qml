import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.SignIn

// Set a new password for a reset link's token. Done, or "Log in", returns to
// the log-in screen; a reply with session tokens signs the user in first.
PHAuthWrapper {
    id: root

    required property AuthFlow flow
    required property string routeToken
    readonly property int routeKind: AuthRoute.ResetPassword
    readonly property ResetPasswordScreen screen: ResetPasswordScreen {
        flow: root.flow
        token: root.routeToken
        onCompleted: root.flow.popToRoot()
    }

    function focusFirst() {
        newPasswordField.focusEntry();
    }

    StackView.onActivated: focusFirst()
    objectName: "resetPasswordView"
    title: qsTr("Set your Password")
    subtitle: qsTr("Please create your password to complete the process.")

    Column {
        width: parent.width
        spacing: 20
        topPadding: 8
        bottomPadding: 8

        PHPasswordField {
            id: newPasswordField
            objectName: "newPasswordField"
            width: parent.width
            label: qsTr("Password")
            placeholder: "**********"
            text: root.screen.newPassword
            onTextChanged: root.screen.newPassword = text
            onSubmitted: root.screen.submit()
        }

        PHPasswordField {
            objectName: "confirmPasswordField"
            width: parent.width
            label: qsTr("Confirm Password")
            placeholder: "**********"
            errorMessage: root.screen.mismatchText.length > 0 ? root.screen.mismatchText : undefined
            text: root.screen.confirmPassword
            onTextChanged: root.screen.confirmPassword = text
            onSubmitted: root.screen.submit()
        }

        ErrorLine {
            objectName: "errorLine"
            text: root.screen.errorMessage
        }

        KeyringNotice {
            active: root.screen.isLoading
            session: root.flow.session
        }

        PHPrimaryButton {
            objectName: "setPasswordButton"
            width: parent.width
            title: qsTr("Set Password")
            isLoading: root.screen.isLoading
            isDisabled: root.screen.newPassword.length === 0 || !root.screen.passwordsMatch
            onClicked: root.screen.submit()
        }

        PHAuthFooter {
            objectName: "logInFooter"
            anchors.horizontalCenter: parent.horizontalCenter
            promptText: qsTr("Already have an account?")
            linkText: qsTr("Log in")
            onLinkActivated: root.flow.popToRoot()
        }
    }
}
