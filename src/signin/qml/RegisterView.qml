import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.SignIn

// Create an account: full name, e-mail address and password. A new account
// is signed in at once; the window then asks for the e-mailed code.
PHAuthWrapper {
    id: root

    required property AuthFlow flow
    readonly property RegisterScreen screen: RegisterScreen {
        flow: root.flow
    }
    readonly property int routeKind: AuthRoute.Register
    readonly property string routeToken: ""

    function focusFirst() {
        nameField.focusEntry();
    }

    StackView.onActivated: focusFirst()
    objectName: "registerView"
    title: qsTr("Create Your Account.")
    subtitle: qsTr("Join us and start your journey today!")

    Column {
        width: parent.width
        spacing: 20
        topPadding: 8
        bottomPadding: 8

        PHTextField {
            id: nameField
            objectName: "fullNameField"
            width: parent.width
            label: qsTr("Full Name")
            placeholder: "Alex"
            text: root.screen.fullName
            onTextChanged: root.screen.fullName = text
            onSubmitted: root.screen.submit()
        }

        PHTextField {
            objectName: "emailField"
            width: parent.width
            label: qsTr("Email Address")
            placeholder: "name@company.com"
            keyboardType: "email"
            errorMessage: root.screen.emailError.length > 0 ? root.screen.emailError : undefined
            text: root.screen.email
            onTextChanged: root.screen.email = text
            onSubmitted: root.screen.submit()
        }

        PHPasswordField {
            objectName: "passwordField"
            width: parent.width
            label: qsTr("Password")
            placeholder: "********"
            text: root.screen.password
            onTextChanged: root.screen.password = text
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
            objectName: "createButton"
            width: parent.width
            title: qsTr("Create")
            isLoading: root.screen.isLoading
            isDisabled: root.screen.fullName.length === 0 || root.screen.email.length === 0
                        || root.screen.password.length === 0
            onClicked: root.screen.submit()
        }

        PHAuthFooter {
            objectName: "logInFooter"
            anchors.horizontalCenter: parent.horizontalCenter
            promptText: qsTr("Already have an account?")
            linkText: qsTr("Log in")
            onLinkActivated: root.flow.pop()
        }
    }
}
