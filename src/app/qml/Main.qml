import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Parleyhound.App
import Parleyhound.Chat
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

    // The route's screen with the sign-in sheet and the session-expired alert.
    RoutedRoot {
        anchors.fill: parent
        router: main.router
        session: main.session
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

    // Quit while a conversation could not be saved: keep the application
    // open (the default), or quit and lose it. Only the buttons answer.
    AlertDialog {
        objectName: "unsavedConversationQuit"
        title: qsTr("Quit and lose a conversation?")
        message: (ChatQuitGuard.unsavedCount > 1
                  ? qsTr("%1 conversations in Ask could not be saved to %2.").arg(ChatQuitGuard.unsavedCount)
                        .arg(ChatQuitGuard.folder)
                  : qsTr("A conversation in Ask could not be saved to %1.").arg(ChatQuitGuard.folder))
                 + " " + qsTr("If you quit now, what was not saved is lost. Keep Parleyhound open, make room on the disk or let it write to that folder, then quit again: it is saved then.")
        acceptText: qsTr("Keep Parleyhound Open")
        rejectText: qsTr("Quit and Lose It")
        closePolicy: Popup.NoAutoClose
        open: ChatQuitGuard.asking
        onAccepted: ChatQuitGuard.keepOpen()
        onFinished: if (ChatQuitGuard.asking) ChatQuitGuard.quitAnyway()
    }
}
