import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.Settings

// The software-update card: the product and its version with "Check Now"
// (disabled at half opacity while a check runs; the update window shows the
// result), and the automatic-check switch, written only when the user
// changes it.
ShellCard {
    id: root

    required property SettingsPageController page

    flush: true

    ShellRow {
        width: parent.width
        rowHeight: 60

        Column {
            Layout.fillWidth: true
            spacing: 1

            Text {
                text: qsTr("Parleyhound")
                font: Theme.app(13, Font.Medium)
                color: Theme.phShellBright
            }
            Text {
                objectName: "versionText"
                text: root.page.versionText
                font: Theme.app(12)
                color: Theme.phShellDim
            }
        }
        ShellSecondaryButton {
            objectName: "checkNowButton"
            title: qsTr("Check Now")
            enabled: root.page.canCheckForUpdates
            opacity: enabled ? 1 : 0.5
            onClicked: root.page.checkForUpdates()
        }
    }
    ShellHairline {
        width: parent.width
        inset: 16
    }
    ShellRow {
        width: parent.width
        rowHeight: 48

        Text {
            Layout.fillWidth: true
            text: qsTr("Automatically check for updates")
            font: Theme.app(13)
            color: Theme.phShellBright
        }
        PHToggleSwitch {
            objectName: "autoCheckSwitch"
            accessibleName: qsTr("Automatically check for updates")
            checked: root.page.autoCheckForUpdates
            onToggled: on => root.page.autoCheckForUpdates = on
        }
    }
}
