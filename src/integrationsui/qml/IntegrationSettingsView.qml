import QtQuick
import QtQuick.Controls
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.IntegrationsUI
import Parleyhound.Shell

// Settings → Integrations: every connector by category with its state, the
// count of connected ones and one count per category. A card's switch links
// a connector through the hosted connector (whose sheet the shell shows) or,
// once the user confirms it, removes it. The OAuth sheet shows here while the manager holds an OAuth
// flow. The statuses are loaded and polled by the shell; this pane reads them,
// and says so above the cards when they failed to load, with "Try again".
Rectangle {
    id: root

    property AppShell shell
    readonly property IntegrationsPane pane: paneState

    function goBack() {
        if (root.shell && root.shell.dashState.settingsPage !== "")
            root.shell.dashState.settingsPage = "";
    }

    objectName: "integrationsPane"
    color: Theme.phShellContent

    Component.onCompleted: paneState.appeared()

    IntegrationsPane {
        id: paneState
    }

    Column {
        id: header
        x: 24
        y: 13
        width: root.width - 48
        spacing: 16

        PHPlainButton {
            objectName: "backToSettings"
            width: backLabel.implicitWidth
            height: backLabel.implicitHeight + 6
            visible: root.shell !== null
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
            objectName: "integrationsHeader"
            width: parent.width
            title: qsTr("Integrations")
            subtitle: paneState.subtitle
        }
        IntegrationSummaryBar {
            width: parent.width
            categories: paneState.categories
        }
        // The statuses did not load: the cards show what was last known.
        LoadFailureView {
            objectName: "integrationsLoadFailure"
            visible: paneState.loadError.length > 0
            width: parent.width
            compact: true
            title: qsTr("Couldn't load your integrations")
            message: paneState.loadError
            onRetry: paneState.retry()
        }
    }

    Flickable {
        id: scroller
        objectName: "integrationsScroller"
        anchors.top: header.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: sections.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {
            visible: scroller.contentHeight > scroller.height
            policy: ScrollBar.AlwaysOn
        }

        Column {
            id: sections
            x: 24
            y: 24
            width: scroller.width - 48
            spacing: 24

            Repeater {
                model: paneState.categories

                Column {
                    id: section

                    required property string title
                    required property int categoryIndex

                    objectName: "section_" + categoryIndex
                    width: sections.width
                    spacing: 12

                    ShellSectionLabel {
                        width: parent.width
                        text: section.title
                    }
                    Grid {
                        id: grid
                        columns: 3
                        columnSpacing: 14
                        rowSpacing: 14

                        Repeater {
                            model: paneState.cardsOf(section.categoryIndex)

                            IntegrationCard {
                                width: Math.max(10, (section.width - 28) / 3)
                                onToggled: {
                                    if (!connected) {
                                        paneState.toggle(providerId);
                                        return;
                                    }
                                    disconnectAlert.providerId = providerId;
                                    disconnectAlert.name = name;
                                    disconnectAlert.open = true;
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    OAuthFlowSheet {
        anchors.fill: parent
        manager: paneState.manager
    }

    // A connected switch asks first: removing a connector is not undone by
    // switching it back on (that means signing in to it again).
    AlertDialog {
        id: disconnectAlert

        property string providerId
        property string name

        objectName: "disconnectAlert"
        title: qsTr("Disconnect %1?").arg(name)
        message: qsTr("Parleyhound stops using %1 until you connect it again.").arg(name)
        acceptText: qsTr("Disconnect")
        rejectText: qsTr("Cancel")
        onAccepted: paneState.toggle(providerId)
        onFinished: open = false
    }
}
