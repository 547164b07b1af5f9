import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.SignIn

// Log in: e-mail address and password. A successful sign-in only stores the
// session; the window follows it.
PHAuthWrapper {
    id: root

    required property AuthFlow flow
    readonly property LoginScreen screen: LoginScreen {
        flow: root.flow
    }
    // The path entry this screen stands for (the log-in screen is the root).
    readonly property int routeKind: -1
    readonly property string routeToken: ""

    function focusFirst() {
        emailField.focusEntry();
    }

    StackView.onActivated: focusFirst()
    objectName: "loginView"
    title: qsTr("Welcome back!")
    subtitle: qsTr("Please enter your credentials.")

    Column {
        width: parent.width
        spacing: 20
        topPadding: 8
        bottomPadding: 8

        PHTextField {
            id: emailField
            objectName: "emailField"
            width: parent.width
            label: qsTr("Email Address")
            placeholder: "name@company.com"
            keyboardType: "email"
            text: root.screen.email
            onTextChanged: root.screen.email = text
            onSubmitted: root.screen.submit()
        }

        Column {
            width: parent.width
            spacing: 4

            PHPasswordField {
                objectName: "passwordField"
                width: parent.width
                label: qsTr("Password")
                placeholder: "**********"
                text: root.screen.password
                onTextChanged: root.screen.password = text
                onSubmitted: root.screen.submit()
            }

            Item {
                width: parent.width
                height: forgot.height + 8

                PHPlainButton {
                    id: forgot
                    objectName: "forgotPasswordButton"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: forgotLabel.implicitWidth
                    height: forgotLabel.implicitHeight
                    accessibleName: forgotLabel.text
                    onClicked: root.flow.push(AuthRoute.ForgotPassword)

                    Text {
                        id: forgotLabel
                        text: qsTr("Forgot Password?")
                        font: Theme.app(13)
                        color: Theme.phAccent
                    }
                }
            }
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
            objectName: "loginButton"
            width: parent.width
            title: qsTr("Log in")
            isLoading: root.screen.isLoading
            isDisabled: root.screen.email.length === 0 || root.screen.password.length === 0
            onClicked: root.screen.submit()
        }

        PHAuthFooter {
            objectName: "signUpFooter"
            anchors.horizontalCenter: parent.horizontalCenter
            promptText: qsTr("Don't have an account?")
            linkText: qsTr("Sign up")
            onLinkActivated: root.flow.push(AuthRoute.Register)
        }
    }
}
