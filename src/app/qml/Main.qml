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

    // The window's commands (the desktop's Ctrl in place of Command). They
    // are the application's: they work from every window of it (the widget
    // and the canvas too), as the tray menu shows them.
    Shortcut {
        sequence: StandardKey.Quit
        context: Qt.ApplicationShortcut
        onActivated: main.router.quit()
    }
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
                screenProperties: ({ router: main.router, session: main.session, shell: modelData.shell, gate: modelData.gate })
                placeholderName: main.routePlaceholders[slot]?.name ?? slot
                placeholderDetail: main.routePlaceholders[slot]?.detail ?? ""
                placeholderActions: main.routePlaceholders[slot]?.actions ?? []
            }
        }
    }

    // The sign-in flow as a sheet over whatever the window shows, built anew
    // each time it opens. A pending reset link shows the flow in place of the
    // window's content instead, so the sheet steps aside meanwhile. Escape is
    // the flow's: one screen back, or closing the sheet from the log-in screen.
    Popup {
        id: signInSheet
        objectName: "signInSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 460
        height: Math.max(560, Math.min(660, main.height - 40))
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: main.router.showingAuth && main.router.route !== Route.PasswordReset
        onClosed: main.router.showingAuth = false
        padding: 0
        background: Rectangle {
            color: Theme.phShellContent
            radius: 12
        }
        contentItem: Loader {
            focus: true
            active: signInSheet.visible
            sourceComponent: ScreenHost {
                focus: true
                placement: Placement.Sheet
                slot: "sign-in"
                screenProperties: ({ router: main.router, session: main.session, inSheet: true })
                placeholderName: "AuthFlowCoordinator"
                placeholderDetail: qsTr("Sign in to Parleyhound.")
            }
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
