import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Shell
import Parleyhound.Settings

// The settings tab's main page: the account with the seller profile's
// summary, the rows that open the panes, the software update and the seller
// profile. Each showing loads the profile again.
Rectangle {
    id: root

    property AppShell shell

    objectName: "dashboardSettings"
    color: Theme.phShellContent

    Component.onCompleted: settings.appeared()
    Component.onDestruction: settings.disappeared()

    SettingsPageController {
        id: settings
        objectName: "settingsPage"
        shell: root.shell
    }

    ShellScreenIn {
        anchors.fill: parent
        value: 0

        Flickable {
            id: scroller
            objectName: "settingsScroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.height + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {
                visible: scroller.contentHeight > scroller.height
                policy: ScrollBar.AlwaysOn
            }

            Column {
                id: column
                x: 24
                y: 20
                width: Math.max(0, Math.min(660, scroller.width - 48))
                spacing: 22

                ShellScreenHeader {
                    width: parent.width
                    title: qsTr("Settings")
                    subtitle: qsTr("Manage your account and preferences.")
                }

                // ---- Account
                PHSection {
                    objectName: "accountSection"
                    width: parent.width
                    visible: settings.hasUserData || settings.hasProfile || settings.isLoadingProfile
                    title: qsTr("Account")
                    icon: "person.circle.fill"

                    ShellCard {
                        width: parent.width
                        flush: true

                        ShellRow {
                            objectName: "identityRow"
                            width: parent.width
                            rowHeight: 60
                            visible: settings.hasUserData

                            GradientAvatar {
                                letter: settings.avatarLetter
                                size: 32
                                index: 0
                                cornerRadius: 999
                            }
                            Column {
                                Layout.fillWidth: true
                                spacing: 1

                                Text {
                                    objectName: "displayName"
                                    width: parent.width
                                    text: settings.displayName
                                    font: Theme.app(13, Font.Medium)
                                    color: Theme.phShellBright
                                    elide: Text.ElideRight
                                }
                                Text {
                                    objectName: "accountEmail"
                                    width: parent.width
                                    text: settings.email
                                    font: Theme.app(12)
                                    color: Theme.phShellDim
                                    elide: Text.ElideMiddle
                                }
                            }
                        }
                        ShellHairline {
                            objectName: "identityHairline"
                            width: parent.width
                            inset: 60
                            visible: settings.hasUserData && (settings.hasProfile || settings.isLoadingProfile)
                        }
                        ShellRow {
                            objectName: "profileHero"
                            width: parent.width
                            rowHeight: 60
                            visible: settings.hasProfile

                            CompanyLogo {
                                url: settings.companyUrl
                                fallbackLetter: settings.companyLetter
                                size: 32
                                cornerRadius: 9
                            }
                            Column {
                                Layout.fillWidth: true
                                spacing: 2

                                Text {
                                    objectName: "companyName"
                                    width: parent.width
                                    text: settings.companyName
                                    font: Theme.app(13, Font.Medium)
                                    color: Theme.phShellBright
                                    elide: Text.ElideMiddle
                                }
                                Row {
                                    spacing: 6

                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 5
                                        height: 5
                                        radius: 2.5
                                        color: settings.isRegenerating ? Theme.phShellChevron : Theme.phShellBright
                                    }
                                    Text {
                                        objectName: "profileStatus"
                                        text: settings.isRegenerating ? qsTr("Opening analysis…")
                                                                  : qsTr("Profile ready · ") + settings.refreshedText
                                        font: Theme.app(12)
                                        color: Theme.phShellDim
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                            Row {
                                visible: settings.isRegenerating
                                spacing: 6

                                Spinner {
                                    anchors.verticalCenter: parent.verticalCenter
                                    size: 12
                                }
                                Text {
                                    objectName: "startingText"
                                    text: qsTr("Starting…")
                                    font: Theme.app(12, Font.Medium)
                                    color: Theme.phShellDim
                                }
                            }
                            ShellSecondaryButton {
                                objectName: "redoAnalysisButton"
                                visible: !settings.isRegenerating
                                title: qsTr("Redo analysis")
                                onClicked: settings.askReboard()
                            }
                        }
                        Item {
                            objectName: "profileLoadingRow"
                            width: parent.width
                            height: 60
                            visible: !settings.hasProfile && settings.isLoadingProfile

                            Spinner {
                                anchors.centerIn: parent
                                size: 14
                            }
                        }
                    }
                }

                Text {
                    objectName: "regenerateError"
                    width: parent.width
                    visible: settings.regenerateError.length > 0
                    text: settings.regenerateError
                    font: Theme.app(12)
                    color: Theme.phError
                    wrapMode: Text.WordWrap
                }

                // ---- The panes
                PHSection {
                    objectName: "panesSection"
                    width: parent.width
                    title: qsTr("Capture & integrations")
                    icon: "link"

                    ShellCard {
                        width: parent.width
                        flush: true

                        Repeater {
                            model: settings.rows
                            Column {
                                id: entry
                                required property int index
                                required property string icon
                                required property string title
                                required property string value
                                required property string subPage
                                width: parent.width

                                ShellHairline {
                                    width: parent.width
                                    inset: 54
                                    visible: entry.index > 0
                                }
                                SettingsNavRow {
                                    objectName: "row:" + entry.subPage
                                    width: parent.width
                                    icon: entry.icon
                                    title: entry.title
                                    value: entry.value
                                    onTapped: settings.openPane(entry.subPage)
                                }
                            }
                        }
                    }
                }

                // ---- Software update
                PHSection {
                    objectName: "updateSection"
                    width: parent.width
                    title: qsTr("Software update")
                    icon: "square.and.arrow.down"

                    SoftwareUpdateSection {
                        width: parent.width
                        page: settings
                    }
                }

                // ---- Seller profile
                PHSection {
                    objectName: "profileSkeleton"
                    width: parent.width
                    visible: settings.isLoadingProfile
                    title: qsTr("Seller profile")
                    icon: "shield.lefthalf.filled"

                    SellerProfileSkeleton {
                        width: parent.width
                    }
                }
                // The profile lies below the page's first screen: it is made
                // over the frames after the page's first one, so a long
                // report never holds the page back.
                Loader {
                    objectName: "profileContentLoader"
                    width: parent.width
                    active: !settings.isLoadingProfile && settings.hasProfile
                    asynchronous: true
                    sourceComponent: SellerProfileContent {
                        objectName: "profileContent"
                        profile: settings.profile
                    }
                }
                PHSection {
                    objectName: "profileMissing"
                    width: parent.width
                    visible: !settings.isLoadingProfile && !settings.hasProfile
                    title: qsTr("Seller profile")
                    icon: "shield.lefthalf.filled"

                    ShellCard {
                        width: parent.width

                        Row {
                            width: parent.width
                            spacing: 12

                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: settings.loadError.length > 0 ? "exclamationmark.triangle" : "sparkles"
                                size: 16
                                color: settings.loadError.length > 0 ? Theme.phError : Theme.phShellBright
                            }
                            Column {
                                width: parent.width - 28
                                spacing: 3

                                Text {
                                    objectName: "profileMissingTitle"
                                    width: parent.width
                                    text: settings.loadError.length > 0 ? qsTr("Couldn't load your seller profile")
                                                                    : qsTr("No seller profile yet")
                                    font: Theme.app(13, Font.Medium)
                                    color: Theme.phShellBright
                                    wrapMode: Text.WordWrap
                                }
                                Text {
                                    objectName: "profileMissingDetail"
                                    width: parent.width
                                    text: settings.loadError.length > 0
                                          ? settings.loadError
                                          : qsTr("Complete onboarding to generate your seller profile.")
                                    font: Theme.app(12)
                                    color: Theme.phShellLabel
                                    wrapMode: Text.WordWrap
                                }
                                // A failed load is asked for again here, not
                                // only when the page next shows.
                                PHPlainButton {
                                    objectName: "profileRetry"
                                    visible: settings.loadError.length > 0
                                    width: profileRetryLabel.implicitWidth
                                    height: profileRetryLabel.implicitHeight + 4
                                    accessibleName: profileRetryLabel.text
                                    onClicked: settings.loadProfile()
                                    Text {
                                        id: profileRetryLabel
                                        y: 4
                                        text: qsTr("Try again")
                                        font: Theme.app(12, Font.DemiBold)
                                        color: Theme.phShellBright
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AlertDialog {
        objectName: "reboardConfirm"
        title: qsTr("Redo company analysis?")
        message: qsTr("You’ll go through the full setup again: website, product pick, who you sell to, and buyer research. Your last profile stays until the new run finishes.")
        acceptText: qsTr("Start analysis flow")
        rejectText: qsTr("Cancel")
        open: settings.showReboardConfirm
        onAccepted: settings.confirmReboard()
        onFinished: settings.cancelReboard()
    }
}
