import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Parleyhound.App
import Parleyhound.Shell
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
    color: Theme.phShellContent

    // The window's commands (the desktop's Ctrl in place of Command).
    Shortcut {
        sequence: "Ctrl+R"
        context: Qt.ApplicationShortcut
        onActivated: main.router.reload()
    }
    Shortcut {
        sequence: "Ctrl+Shift+W"
        context: Qt.ApplicationShortcut
        onActivated: main.router.toggleWidget()
    }
    Shortcut {
        sequence: "Ctrl+Shift+M"
        context: Qt.ApplicationShortcut
        onActivated: main.router.openMeetings()
    }
    Shortcut {
        sequence: "Ctrl+Shift+C"
        context: Qt.ApplicationShortcut
        onActivated: main.router.toggleLiveCanvas()
    }

    // What stands in for the routes whose screens no feature has registered yet.
    readonly property var routePlaceholders: ({
        "password-reset": {
            name: "AuthFlowCoordinator",
            detail: qsTr("Choose a new password for your account."),
            actions: []
        },
        "email-verification": {
            name: "OTPVerificationView",
            detail: main.router.verificationEmail.length > 0
                    ? qsTr("Enter the code we sent to %1.").arg(main.router.verificationEmail)
                    : qsTr("Enter the code we sent to your e-mail address."),
            actions: [{ text: qsTr("Back"), run: () => main.router.verificationBack() }]
        },
        onboarding: {
            name: "OnboardingView",
            detail: qsTr("Let's set up Parleyhound for your company."),
            actions: []
        }
    })

    // The screen of the route, built anew for every new route (and on
    // "Reload App") with the controllers of that moment.
    Item {
        id: screenHost
        anchors.fill: parent

        Repeater {
            model: [main.router.screen]

            ScreenHost {
                required property var modelData

                width: screenHost.width
                height: screenHost.height
                placement: Placement.Route
                slot: modelData.route
                screenProperties: ({ router: main.router, shell: modelData.shell, gate: modelData.gate })
                placeholderName: main.routePlaceholders[slot]?.name ?? slot
                placeholderDetail: main.routePlaceholders[slot]?.detail ?? ""
                placeholderActions: main.routePlaceholders[slot]?.actions ?? []
            }
        }
    }

    // The sign-in flow as a sheet over whatever the window shows.
    Popup {
        id: signInSheet
        objectName: "signInSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 460
        height: 560
        modal: true
        focus: true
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
