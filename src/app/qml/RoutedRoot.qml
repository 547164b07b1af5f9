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

    // The window is drawn without a GPU (the software renderer).
    readonly property bool softwareScene: GraphicsInfo.api === GraphicsInfo.Software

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

    // Behind the sign-in sheet the screen is blurred, so no word of it shows
    // cut beside the sheet. A GPU samples at most four pixels when it draws
    // a picture smaller: the screen is halved three times, each step the
    // mean of four pixels, so the eighth holds the mean of every 8 × 8 block
    // (the coloured edges of text included, which a single step to an eighth
    // would pick up one in sixteen as smudges), stretched back over the
    // window. Nothing is kept while the sheet is closed. The software
    // renderer gets no blur (its pictures of the screen drew icons as black
    // blocks): the sheet's dim is nearly opaque there instead.
    Loader {
        objectName: "routeScreenBlur"
        anchors.fill: parent
        active: signInSheet.visible && !root.softwareScene
        sourceComponent: Item {
            ShaderEffectSource {
                id: halfSize
                width: screenHost.width
                height: screenHost.height
                sourceItem: screenHost
                hideSource: true
                smooth: true
                textureSize: Qt.size(Math.max(1, Math.ceil(width / 2)), Math.max(1, Math.ceil(height / 2))) // qmllint disable type
            }
            ShaderEffectSource {
                id: quarterSize
                width: screenHost.width
                height: screenHost.height
                sourceItem: halfSize
                hideSource: true
                smooth: true
                textureSize: Qt.size(Math.max(1, Math.ceil(width / 4)), Math.max(1, Math.ceil(height / 4))) // qmllint disable type
            }
            ShaderEffectSource {
                width: screenHost.width
                height: screenHost.height
                sourceItem: quarterSize
                hideSource: true
                smooth: true
                textureSize: Qt.size(Math.max(1, Math.ceil(width / 8)), Math.max(1, Math.ceil(height / 8))) // qmllint disable type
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
        // The window behind is dimmed, as behind every sheet. Without the
        // blur (the software renderer) the dim is the blurred screen's shade,
        // the side bar's ground at half its brightness, nearly opaque: no
        // word of the screen stands out beside the sheet.
        Overlay.modal: Rectangle {
            objectName: "signInSheetDim"
            color: root.softwareScene ? Theme.alpha(Qt.darker(Theme.phShellSide, 2), 0.9) : Theme.alpha("black", 0.5)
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
