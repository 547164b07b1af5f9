import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Parleyhound.App
import Parleyhound.Dashboard
import Parleyhound.Shell
import Parleyhound.Design

// The main window: the screen of the session's route, with the sign-in sheet,
// the session-expired alert and the password-reset confirmation over it, and
// the result of an update check. Where no system tray answers, the tray's two
// menus are offered from the window's top right corner.
Window {
    id: main

    required property RootRouter router
    required property var session
    required property UrlHandler urls
    required property TrayIcon tray
    // The recorder's menu model (its hover text and recording dot).
    readonly property var recorderModel: tray.recorderModel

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

    // Quit while a feature holds what quitting would lose (its guard's
    // question: a conversation that could not be saved, audio waiting for
    // room): keep the application open (the default), or quit and lose it.
    // One question at a time; after "Quit and Lose It" the next guard's
    // question, if any, takes its place. Only the buttons answer; it closes
    // by itself, and the quit goes on, once nothing is at stake any more.
    AlertDialog {
        objectName: "quitQuestion"
        title: QuitGuards.title
        message: QuitGuards.message
        acceptText: qsTr("Keep Parleyhound Open")
        rejectText: qsTr("Quit and Lose It")
        closePolicy: Popup.NoAutoClose
        open: QuitGuards.asking
        onAccepted: QuitGuards.keepOpen()
        onFinished: if (QuitGuards.asking) QuitGuards.quitAnyway()
    }

    // What the start found of the run before it: that it quit unexpectedly,
    // and where its report was kept (set once, before the window shows).
    property string crashNotice
    AlertDialog {
        objectName: "crashNotice"
        title: qsTr("After a crash")
        message: main.crashNotice
        open: main.crashNotice !== ""
        onFinished: main.crashNotice = ""
    }

    // What the application tells that the desktop could not show as a
    // notification, or that must be read: one at a time, after the crash
    // notice.
    AlertDialog {
        objectName: "noticeAlert"
        title: main.tray.noticeAlert.title
        message: main.tray.noticeAlert.message
        open: main.tray.noticeAlert.open && main.crashNotice === ""
        onFinished: main.tray.noticeAlert.close()
    }

    AlertDialog {
        objectName: "updateAlert"
        title: main.tray.updateAlert.title
        message: main.tray.updateAlert.message
        acceptText: main.tray.updateAlert.acceptText
        rejectText: main.tray.updateAlert.rejectText
        open: main.tray.updateAlert.open
        onAccepted: main.tray.updateAlert.accept()
        onFinished: main.tray.updateAlert.close()
    }

    // The tray's menus, where the desktop shows no tray: the recorder's menu
    // (as a click on the icon drops it) and the icon's own menu, along the
    // top edge where the title bar leaves room. Beside them, once, why they
    // are there and what closing the window does.
    Row {
        id: windowMenu
        objectName: "windowMenu"
        visible: main.tray.menuInWindow
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.rightMargin: 12
        height: 44
        spacing: 2
        z: 10

        Row {
            objectName: "windowMenuNotice"
            visible: main.tray.windowMenuNoticeDue
            anchors.verticalCenter: parent.verticalCenter
            rightPadding: 10
            spacing: 10

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("No system tray on this desktop: Parleyhound's menus are here. Closing this window quits.")
                textFormat: Text.PlainText
                font: Theme.app(12)
                color: Theme.phShellMuted
            }
            PHPlainButton {
                objectName: "windowMenuNoticeOk"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: okLabel.implicitWidth
                implicitHeight: okLabel.implicitHeight
                accessibleName: qsTr("Got it")
                onClicked: main.tray.dismissWindowMenuNotice()

                Text {
                    id: okLabel
                    text: qsTr("Got it")
                    font: Theme.app(12, Font.DemiBold)
                    color: Theme.phAccent
                }
            }
        }
        TitleBarButton {
            id: recorderButton
            objectName: "windowRecorderMenuButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "waveform.circle.fill"
            iconSize: 15
            help: main.recorderModel && main.recorderModel.toolTip.length > 0 ? main.recorderModel.toolTip
                                                                              : qsTr("Recorder")
            onClicked: main.tray.openRecorderMenu(recorderButton.mapToGlobal(recorderButton.width / 2, recorderButton.height))

            Rectangle {
                objectName: "windowRecordingDot"
                visible: main.recorderModel ? main.recorderModel.showsRecordingDot : false
                x: recorderButton.width - width - 4
                y: 3
                width: 7
                height: 7
                radius: 3.5
                color: Theme.phWarning
            }
        }
        TitleBarButton {
            id: moreButton
            objectName: "windowMoreMenuButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "ellipsis"
            iconSize: 15
            help: qsTr("More")
            onClicked: main.tray.openMenu(moreButton.mapToGlobal(0, moreButton.height))
        }
    }
}
