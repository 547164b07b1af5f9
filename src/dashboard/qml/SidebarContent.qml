import QtQuick
import Parleyhound.Dashboard
import Parleyhound.Shell
import Parleyhound.Design

// The dashboard's left column: the wordmark, the four main tabs, the Ask
// thread list, Settings, and the row naming the user.
Rectangle {
    id: root

    required property AppShell shell

    objectName: "sidebar"
    color: Theme.phShellSide

    readonly property var mainTabs: [
        { tab: DashboardTab.Calls, title: qsTr("Calls"), icon: "phone.arrow.up.right", fallback: "phone" },
        { tab: DashboardTab.Knowledge, title: qsTr("Varoz Izove"), icon: "brain", fallback: "sparkles" },
        { tab: DashboardTab.Ask, title: qsTr("Ask"), icon: "message", fallback: "bubble.left" },
        { tab: DashboardTab.Accounts, title: qsTr("Accounts"), icon: "building.2", fallback: "building.2" }
    ]

    Column {
        id: top
        width: parent.width

        Item {
            width: parent.width
            height: 4 + 26 + 20
            PHWordmark {
                x: 18
                y: 4
                wordmarkHeight: 26
            }
        }
        Column {
            x: 10
            width: parent.width - 20
            spacing: 2
            Repeater {
                model: root.mainTabs
                SidebarItem {
                    required property var modelData
                    width: parent.width
                    objectName: "tab:" + modelData.tab
                    title: modelData.title
                    icon: modelData.icon
                    fallbackIcon: modelData.fallback
                    selected: root.shell.dashState.tab === modelData.tab
                    onClicked: root.shell.select(modelData.tab)
                }
            }
        }
    }

    // The Ask thread list of a signed-in user, in the height between the
    // tabs and Settings.
    ScreenHost {
        anchors.top: top.bottom
        anchors.topMargin: 14
        anchors.bottom: bottomItems.top
        width: parent.width
        visible: root.shell.isSignedIn
        placement: Placement.Detail
        slot: "chat-recents"
        screenProperties: ({ shell: root.shell })
        placeholderName: "ChatRecentsPanel"
    }

    Column {
        id: bottomItems
        anchors.bottom: parent.bottom
        width: parent.width

        SidebarItem {
            x: 10
            width: parent.width - 20
            objectName: "tab:" + DashboardTab.Settings
            title: qsTr("Settings")
            icon: "gearshape"
            selected: root.shell.dashState.tab === DashboardTab.Settings
            onClicked: root.shell.select(DashboardTab.Settings)
        }
        Item {
            width: 1
            height: 10
        }
        SidebarIdentityRow {
            width: parent.width
            name: root.shell.identityName
            org: root.shell.identityOrg
            initial: root.shell.identityInitial
            domain: root.shell.identityDomain
            isSignedIn: root.shell.isSignedIn
            // Signing out asks first; signing in opens the sheet at once.
            onActivated: {
                if (root.shell.isSignedIn)
                    signOutAlert.open = true;
                else
                    root.shell.identityAction();
            }
        }
    }

    // A stray click must not end the session (and with it live coaching and
    // meeting detection): the sign-out waits for the alert's answer, and is
    // made once the alert has closed.
    AlertDialog {
        id: signOutAlert

        property bool confirmed: false

        objectName: "signOutAlert"
        title: qsTr("Sign out of Parleyhound?")
        message: qsTr("Live coaching and meeting detection stop until you sign in again. A recording in progress stops and is saved; meetings on this computer are kept.")
        acceptText: qsTr("Sign Out")
        rejectText: qsTr("Cancel")
        onAccepted: confirmed = true
        onFinished: {
            open = false;
            if (confirmed) {
                confirmed = false;
                root.shell.identityAction();
            }
        }
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.phHairSoft
    }
}
