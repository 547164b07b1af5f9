import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Parleyhound.App
import Parleyhound.Design

// The main window: the screen of the session's route, with the sign-in sheet,
// the session-expired alert and the password-reset confirmation over it.
Window {
    id: main

    required property RootRouter router
    required property var session
    required property UrlHandler urls

    objectName: "main"
    title: qsTr("Parleyhound")
    width: 1100
    height: 740
    minimumWidth: 900
    minimumHeight: 620
    x: Screen.virtualX + (Screen.width - width) / 2
    y: Screen.virtualY + (Screen.height - height) / 2
    color: Theme.phShellContent

    Loader {
        id: screen
        objectName: "routeScreen"
        anchors.fill: parent
        sourceComponent: {
            switch (main.router.route) {
            case Route.PasswordReset: return passwordReset
            case Route.SignedOut: return signedOut
            case Route.EmailVerification: return emailVerification
            case Route.Onboarding: return onboarding
            case Route.Main: return mainApp
            default: return loading
            }
        }
    }

    Component {
        id: loading
        LoadingView {}
    }
    Component {
        id: passwordReset
        NamedPlaceholder {
            name: "AuthFlowCoordinator"
            detail: qsTr("Choose a new password for your account.")
        }
    }
    Component {
        id: signedOut
        AppShellView {
            shell: main.router.shell
        }
    }
    Component {
        id: emailVerification
        NamedPlaceholder {
            name: "OTPVerificationView"
            detail: main.router.verificationEmail.length > 0
                    ? qsTr("Enter the code we sent to %1.").arg(main.router.verificationEmail)
                    : qsTr("Enter the code we sent to your e-mail address.")
            actions: [
                { text: qsTr("Back"), run: () => main.router.verificationBack() }
            ]
        }
    }
    Component {
        id: onboarding
        NamedPlaceholder {
            name: "OnboardingView"
            detail: qsTr("Let's set up Parleyhound for your company.")
        }
    }
    Component {
        id: mainApp
        MainAppView {
            gate: main.router.mainGate
        }
    }

    // The sign-in flow as a sheet over whatever the window shows.
    Popup {
        id: signInSheet
        objectName: "signInSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.max(460, implicitWidth)
        height: Math.max(560, implicitHeight)
        modal: true
        visible: main.router.showingAuth
        onClosed: main.router.showingAuth = false
        background: Rectangle {
            color: Theme.phShellContent
            radius: 12
        }
        contentItem: NamedPlaceholder {
            name: "AuthFlowCoordinator"
            detail: qsTr("Sign in to Parleyhound.")
        }
    }

    AlertDialog {
        objectName: "sessionExpiredAlert"
        title: qsTr("Session Expired")
        message: qsTr("Your session has expired. Please sign in again.")
        acceptText: qsTr("OK")
        open: main.session.isSessionExpired
        onFinished: main.router.dismissSessionExpired()
    }

    AlertDialog {
        objectName: "resetPasswordConfirmation"
        title: qsTr("Reset Password?")
        message: qsTr("A password-reset link was opened. To reset the password, %1 will be signed out of Parleyhound first.")
                 .arg(main.urls.resetAccount.length > 0 ? main.urls.resetAccount : qsTr("the current account"))
        acceptText: qsTr("Sign Out and Reset")
        rejectText: qsTr("Cancel")
        open: main.urls.resetPending
        onAccepted: main.urls.confirmReset()
        onFinished: main.urls.cancelReset()
    }
}
