import QtQuick
import QtQuick.Controls
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Settings

// The "Meeting sync" pane of the settings: the switch that lets the meetings
// recorded here be uploaded, what the uploader has done so far, its last
// failure with "Try again", and "Sync now". The back control returns to the
// main settings page; a run asked for here goes on when the pane goes.
Rectangle {
    id: root

    property AppShell shell

    function goBack() {
        if (root.shell && root.shell.dashState.settingsPage !== "")
            root.shell.dashState.settingsPage = "";
    }

    objectName: "syncPane"
    color: Theme.phShellContent

    // "Waiting to sync" counts the meetings recorded since the uploader last
    // looked, each time the pane comes on screen.
    Component.onCompleted: {
        if (visible)
            sync.appear();
    }
    onVisibleChanged: {
        if (visible)
            sync.appear();
    }

    SyncSettingsModel {
        id: sync
        objectName: "syncModel"
    }

    ShellScreenIn {
        anchors.fill: parent
        value: 0

        Flickable {
            id: scroller
            objectName: "syncScroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: page.height + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {
                visible: scroller.contentHeight > scroller.height
                policy: ScrollBar.AlwaysOn
            }

            Column {
                id: page
                x: 24
                y: 20
                width: Math.max(0, Math.min(660, scroller.width - 48))
                spacing: 22

                Column {
                    width: parent.width
                    spacing: 4

                    PHPlainButton {
                        objectName: "backToSettings"
                        width: backLabel.implicitWidth
                        height: backLabel.implicitHeight + 6
                        accessibleName: qsTr("Settings")
                        onClicked: root.goBack()

                        Row {
                            id: backLabel
                            spacing: 5

                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron.left"
                                size: 11
                                color: Theme.phShellBody
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Settings")
                                font: Theme.app(13)
                                color: Theme.phShellBody
                            }
                        }
                    }
                    ShellScreenHeader {
                        width: parent.width
                        title: qsTr("Meeting sync")
                        subtitle: qsTr("Whether your meetings leave this computer, and what has synced so far.")
                    }
                }

                PHSection {
                    width: parent.width
                    title: qsTr("Sync")
                    icon: "icloud.and.arrow.up"

                    ShellCard {
                        objectName: "syncCard"
                        width: parent.width
                        flush: true
                        backdrop: root.color

                        SyncToggleRow {
                            objectName: "syncToggle"
                            width: parent.width
                            title: qsTr("Sync meetings to Parleyhound")
                            caption: qsTr("Sync your meetings to Parleyhound so it can reason across your whole history. Transcripts, summaries and people leave your computer. Without sync, recordings stay on this computer.")
                            isOn: sync.syncEnabled
                            onToggled: on => sync.syncEnabled = on
                        }

                        // The status block slides in and out with the switch.
                        Item {
                            id: statusHolder
                            // 0 hidden, 1 shown; only a change slides.
                            property real reveal: sync.syncEnabled ? 1 : 0

                            objectName: "statusHolder"
                            width: parent.width
                            height: Math.round(statusColumn.implicitHeight * reveal)
                            opacity: reveal
                            visible: reveal > 0
                            clip: true

                            Behavior on reveal {
                                NumberAnimation {
                                    duration: 160
                                    easing.type: Easing.InOutQuad
                                }
                            }

                            Column {
                                id: statusColumn
                                width: parent.width

                                ShellHairline {
                                    width: parent.width
                                    inset: 18
                                }
                                Column {
                                    objectName: "statusBlock"
                                    x: 18
                                    width: parent.width - 36
                                    topPadding: 14
                                    bottomPadding: 14
                                    spacing: 10

                                    StatusRow {
                                        objectName: "statusRow"
                                        width: parent.width
                                        label: qsTr("Status")
                                        value: sync.statusText
                                    }
                                    StatusRow {
                                        objectName: "lastSyncedRow"
                                        width: parent.width
                                        label: qsTr("Last synced")
                                        value: sync.lastSyncedText
                                    }
                                    StatusRow {
                                        objectName: "waitingRow"
                                        width: parent.width
                                        label: qsTr("Waiting to sync")
                                        value: sync.waitingText
                                    }
                                    Item {
                                        width: parent.width
                                        height: syncNowButton.height

                                        PHPlainButton {
                                            id: syncNowButton
                                            objectName: "syncNow"
                                            anchors.right: parent.right
                                            width: syncNowLabel.implicitWidth
                                            height: syncNowLabel.implicitHeight + 4
                                            enabled: !sync.busy
                                            accessibleName: qsTr("Sync now")
                                            onClicked: sync.syncNow()

                                            Row {
                                                id: syncNowLabel
                                                y: 2
                                                spacing: 6
                                                opacity: syncNowButton.enabled ? 1 : 0.5

                                                Spinner {
                                                    objectName: "syncSpinner"
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    visible: sync.busy
                                                    size: 12
                                                    color: Theme.phShellBright
                                                }
                                                Text {
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    text: qsTr("Sync now")
                                                    font: Theme.app(12, Font.Medium)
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

                ShellCard {
                    objectName: "failureCard"
                    width: parent.width
                    visible: sync.hasFailure
                    backdrop: root.color

                    Column {
                        width: parent.width
                        spacing: 8

                        Row {
                            spacing: 8

                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "exclamationmark.triangle.fill"
                                size: 12
                                color: Theme.phError
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Last sync attempt failed")
                                font: Theme.app(13, Font.Medium)
                                color: Theme.phShellBright
                            }
                        }
                        Text {
                            objectName: "failureMessage"
                            width: parent.width
                            text: sync.failureMessage
                            font: Theme.app(12)
                            color: Theme.phShellLabel
                            lineHeight: 1.15
                            wrapMode: Text.Wrap
                        }
                        PHPlainButton {
                            objectName: "tryAgain"
                            width: tryAgainLabel.implicitWidth
                            height: tryAgainLabel.implicitHeight + 4
                            enabled: !sync.busy
                            accessibleName: qsTr("Try again")
                            onClicked: sync.syncNow()

                            Text {
                                id: tryAgainLabel
                                y: 2
                                text: qsTr("Try again")
                                font: Theme.app(12, Font.Medium)
                                color: Theme.phShellBright
                                opacity: parent.enabled ? 1 : 0.5
                            }
                        }
                    }
                }

                Text {
                    objectName: "footnote"
                    width: parent.width
                    text: qsTr("Turning sync off stops future uploads. It does not delete meetings that have already been synced to Parleyhound; deleting synced data is a separate step, not something this switch does.")
                    font: Theme.app(12)
                    color: Theme.phShellBody
                    lineHeight: 1.2
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
