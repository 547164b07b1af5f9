import QtQuick
import Parleyhound.Design

// One connector: its logo, name and category, the status pill, and for the
// connectors that link from here a switch (off: link through the hosted
// connector; on: remove). A coming-soon card is dimmed and has no switch;
// while the connector is being linked or removed a spinner covers the card
// and the switch does not respond.
Item {
    id: root

    // The connector as the ConnectorStatusModel has it.
    required property string providerId
    required property string name
    required property string category
    required property bool available
    required property bool connected
    required property bool connecting
    // "comingSoon", "error", "connected" or "notConnected".
    required property string pill
    required property string pillLabel
    required property string logoSource
    required property string letter
    required property string domain
    required property int badgeIndex

    readonly property color accentPurple: Theme.phAccent
    readonly property color pillColor: pill === "comingSoon" ? Theme.phShellBody
                                       : pill === "error" ? Theme.phError
                                       : pill === "connected" ? accentPurple : Theme.phShellNav
    readonly property bool isHovered: hover.hovered

    signal toggled()

    objectName: "card_" + providerId
    implicitHeight: Math.max(140, content.implicitHeight + 32)
    scale: isHovered ? 1.003 : 1

    Behavior on scale {
        NumberAnimation {
            duration: ShellMotion.standardDuration
            easing.type: Easing.InOutQuad
        }
    }

    HoverHandler {
        id: hover
    }

    // The accent glow of a connected card.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 19
        color: "transparent"
        border.color: Theme.alpha(root.accentPurple, root.connected ? 0.12 : 0)
        border.width: 3
    }

    Rectangle {
        id: face
        objectName: "cardFace"
        anchors.fill: parent
        radius: 16
        color: Theme.phShellCard
        border.color: root.connected ? Theme.alpha(root.accentPurple, 0.1) : Theme.phHair
        border.width: root.connected ? 1.5 : 1

        Behavior on border.color {
            ColorAnimation {
                duration: ShellMotion.standardDuration
            }
        }
    }

    Column {
        id: content
        x: 16
        y: 16
        width: root.width - 32
        spacing: 14

        Row {
            spacing: 12

            IntegrationLogo {
                objectName: "logo"
                anchors.verticalCenter: parent.verticalCenter
                size: 44
                logoSource: root.logoSource
                name: root.name
                letter: root.letter
                domain: root.domain
                badgeIndex: root.badgeIndex
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                width: content.width - 56

                Text {
                    objectName: "cardName"
                    width: parent.width
                    text: root.name
                    font: Theme.app(14, Font.Bold)
                    color: Theme.phShellBright
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: root.category
                    font: Theme.app(11)
                    color: Theme.phShellBody
                    elide: Text.ElideRight
                }
            }
        }
    }

    // The bottom row: the pill at the leading edge, the switch at the trailing.
    Item {
        x: 16
        y: root.height - 16 - height
        width: root.width - 32
        height: 24

        Rectangle {
            objectName: "statusPill"
            height: 24
            width: pillRow.implicitWidth + 20
            radius: 12
            color: Theme.alpha(root.pillColor, 0.12)

            Row {
                id: pillRow
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5

                Item {
                    width: 12
                    height: 12
                    anchors.verticalCenter: parent.verticalCenter

                    SymbolIcon {
                        anchors.centerIn: parent
                        visible: root.pill === "comingSoon" || root.pill === "error"
                        name: root.pill === "error" ? "exclamationmark.triangle.fill" : "clock.fill"
                        size: 10
                        color: root.pillColor
                    }
                    PlugConnectedIcon {
                        anchors.centerIn: parent
                        visible: root.pill === "connected"
                        size: 12
                        lineWidth: 1.5
                        color: root.pillColor
                    }
                    PlugDisconnectedIcon {
                        anchors.centerIn: parent
                        visible: root.pill === "notConnected"
                        size: 12
                        lineWidth: 1.5
                        color: root.pillColor
                    }
                }
                Text {
                    objectName: "pillLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: 0.5
                    text: root.pillLabel
                    font: Theme.app(11, Font.DemiBold)
                    color: root.pillColor
                }
            }
        }

        PHPlainButton {
            id: toggle
            objectName: "switch_" + root.providerId
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 22
            visible: root.available
            enabled: !root.connecting
            focusRadius: 11
            accessibleName: (root.connected ? qsTr("Disconnect %1") : qsTr("Connect %1")).arg(root.name)
            Accessible.role: Accessible.CheckBox
            Accessible.checked: root.connected
            onClicked: root.toggled()

            Rectangle {
                anchors.fill: parent
                radius: 11
                color: root.connected ? root.accentPurple : Theme.fillHover

                Rectangle {
                    objectName: "knob"
                    width: 18
                    height: 18
                    radius: 9
                    y: 2
                    x: root.connected ? parent.width - 20 : 2
                    color: Theme.phCard
                    border.color: Theme.alpha("black", 0.12)
                    border.width: 0.5

                    Behavior on x {
                        NumberAnimation {
                            duration: ShellMotion.standardDuration
                            easing.type: Easing.InOutQuad
                        }
                    }
                }
            }
        }
    }

    // Coming soon: the card is dimmed.
    Rectangle {
        objectName: "comingSoonDim"
        anchors.fill: parent
        radius: 16
        visible: !root.available
        color: Theme.alpha(Theme.phShellContent, 0.5)
    }

    // Being linked or removed: a spinner over the card.
    Loader {
        anchors.fill: parent
        active: root.connecting
        sourceComponent: Rectangle {
            objectName: "connectingCover"
            radius: 16
            color: Theme.alpha(Theme.phShellContent, 0.5)

            Spinner {
                objectName: "cardSpinner"
                anchors.centerIn: parent
                size: 18
                color: root.accentPurple
            }
        }
    }
}
