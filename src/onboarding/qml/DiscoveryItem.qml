import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// One line of the analysis card: a round badge (the line's symbol, or a
// tick once done) and the line's text; the active line is tinted.
Rectangle {
    id: root

    property string icon
    property string text
    property int itemState: DiscoveryListModel.Waiting
    readonly property bool active: itemState === DiscoveryListModel.Active
    readonly property bool done: itemState === DiscoveryListModel.Done

    implicitHeight: 22 + 45 + 22
    color: active ? Theme.alpha(Theme.phAccent, 0.06) : "transparent"
    Behavior on color {
        ColorAnimation {
            duration: 250
            easing.type: Easing.InOutQuad
        }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 14

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 45
            height: 45
            radius: 22.5
            color: root.done ? Theme.alpha(Theme.phSuccess, 0.15)
                             : root.active ? Theme.alpha(Theme.phAccent, 0.2) : Theme.phShellCardAlt
            Behavior on color {
                ColorAnimation {
                    duration: 240
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1]
                }
            }

            SymbolIcon {
                anchors.centerIn: parent
                visible: !root.done
                name: root.icon
                size: 16
                color: root.active ? Theme.phAccent : Theme.phShellChevron
            }
            SymbolIcon {
                objectName: "discoveryCheck"
                anchors.centerIn: parent
                name: "checkmark"
                size: 17
                color: Theme.phSuccessText
                visible: scale > 0.001
                scale: root.done ? 1 : 0.00001
                opacity: root.done ? 1 : 0
                Behavior on scale {
                    NumberAnimation {
                        duration: 240
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1]
                    }
                }
                Behavior on opacity {
                    NumberAnimation {
                        duration: 240
                    }
                }
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: Theme.app(16, Font.Light)
            color: root.itemState === DiscoveryListModel.Waiting ? Theme.phShellBody : Theme.phShellBright
        }
    }
}
