import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.MeetingLibrary

// The header's actions: the short status text and the menu of copies, the
// summary's regeneration, saving as text and the account.
Row {
    id: root

    required property OrvoMeetingDetail detail
    readonly property alias menu: actionMenu

    signal regenerateRequested
    signal saveRequested
    signal accountRequested

    spacing: 10

    Text {
        objectName: "detailStatus"
        anchors.verticalCenter: parent.verticalCenter
        visible: opacity > 0
        opacity: root.detail.status.length > 0 ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 150 }
        }
        text: root.detail.status
        font: Theme.app(11)
        color: root.detail.statusIsProgress ? Theme.phShellDim : Theme.phShellBright
    }

    PHPlainButton {
        id: menuButton
        objectName: "detailMenuButton"
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        accessibleName: qsTr("Share and more")
        onClicked: actionMenu.popup(menuButton, 0, menuButton.height)

        SymbolIcon {
            anchors.centerIn: parent
            name: "square.and.arrow.up"
            size: 12
            color: Theme.phShellBody
        }
    }

    Menu {
        id: actionMenu
        objectName: "detailMenu"

        MenuItem {
            objectName: "detailCopyTranscript"
            text: qsTr("Copy transcript")
            enabled: root.detail.hasLines
            onTriggered: root.detail.copyTranscript()
        }
        MenuItem {
            objectName: "detailCopySummary"
            text: qsTr("Copy summary")
            enabled: root.detail.hasSummary
            onTriggered: root.detail.copySummary()
        }
        MenuItem {
            objectName: "detailCopyActionItems"
            text: qsTr("Copy action items")
            enabled: root.detail.hasActionItems
            onTriggered: root.detail.copyActionItems()
        }
        MenuSeparator {}
        MenuItem {
            objectName: "detailRegenerate"
            text: qsTr("Regenerate summary\u2026")
            enabled: root.detail.hasLines && !root.detail.resummarizing
            onTriggered: root.regenerateRequested()
        }
        MenuItem {
            objectName: "detailSaveAs"
            text: qsTr("Save as\u2026")
            enabled: root.detail.hasLines
            onTriggered: root.saveRequested()
        }
        MenuSeparator {}
        MenuItem {
            objectName: "detailAccount"
            text: root.detail.hasCompany ? qsTr("Change the account\u2026") : qsTr("Set the account\u2026")
            onTriggered: root.accountRequested()
        }
    }
}
