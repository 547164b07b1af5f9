import QtQuick
import QtQuick.Controls
import Parleyhound.App
import Parleyhound.Shell
import Parleyhound.Design

// What a window shows for the session: the screen of its route, with the
// sign-in sheet and the session-expired alert over it. The main window holds
// one; a developer's "contentview-restored" route holds another over a
// harness session.
Item {
    id: root

    required property RootRouter router
    required property var session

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
        objectName: "routeScreenHost"
        anchors.fill: parent
        // Behind the sign-in sheet the screen is drawn at an eighth of its
        // size and stretched back, a blur: no word of it shows cut beside
        // the sheet. Nothing is kept while the sheet is closed.
        layer.enabled: signInSheet.visible
        layer.smooth: true
        layer.textureSize: Qt.size(Math.ceil(width / 8), Math.ceil(height / 8)) // qmllint disable type

        Repeater {
            model: [root.router.screen]

            ScreenHost {
                required property var modelData

                width: screenHost.width
                height: screenHost.height
                placement: Placement.Route
                slot: modelData.route
                screenProperties: ({ router: root.router, session: root.session, shell: modelData.shell, gate: modelData.gate })
                placeholderName: root.routePlaceholders[slot]?.name ?? slot
                placeholderDetail: root.routePlaceholders[slot]?.detail ?? ""
                placeholderActions: root.routePlaceholders[slot]?.actions ?? []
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
        height: Math.max(560, Math.min(660, root.height - 40))
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: root.router.showingAuth && root.router.route !== Route.PasswordReset
        onClosed: root.router.showingAuth = false
        padding: 0
        background: Rectangle {
            color: Theme.phShellContent
            radius: 12
        }
        // The window behind is dimmed, as behind every sheet.
        Overlay.modal: Rectangle {
            color: Theme.alpha("black", 0.5)
        }
        contentItem: Loader {
            focus: true
            active: signInSheet.visible
            sourceComponent: ScreenHost {
                focus: true
                placement: Placement.Sheet
                slot: "sign-in"
                screenProperties: ({ router: root.router, session: root.session, inSheet: true })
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
        open: root.session.isSessionExpired
        onFinished: root.router.dismissSessionExpired()
    }
}
