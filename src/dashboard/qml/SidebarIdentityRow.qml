import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// The user row at the foot of the sidebar: avatar, name and address, and the
// sign-out (or sign-in) button.
Item {
    id: root

    property string name
    property string org
    property string initial
    // The company whose logo is the avatar; empty: the initial in a circle.
    property string domain
    property bool isSignedIn

    signal activated

    objectName: "identityRow"
    implicitHeight: 26 + 20

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.phHairSoft
    }

    Row {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        BrandLogoView {
            objectName: "identityLogo"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.domain.length > 0
            domainOrURL: root.domain
            name: root.name
            size: 26
            cornerRadius: 13
        }
        Rectangle {
            objectName: "identityInitial"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.domain.length === 0
            width: 26
            height: 26
            radius: 13
            color: Theme.ink
            Text {
                anchors.centerIn: parent
                text: root.initial
                font: Theme.app(11, Font.DemiBold)
                color: "white"
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 26 - 22 - 20
            spacing: 1
            Text {
                objectName: "identityName"
                width: parent.width
                text: root.name
                font: Theme.app(12, Font.Medium)
                color: Theme.phShellBright
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: root.org.length > 0
                text: root.org
                font: Theme.app(11)
                color: Theme.phShellDim
                elide: Text.ElideRight
            }
        }
        PHPlainButton {
            id: button
            objectName: "identityButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            accessibleName: root.isSignedIn ? qsTr("Sign out") : qsTr("Sign in")
            onClicked: root.activated()
            ToolTip.visible: containsMouse
            ToolTip.delay: 600
            ToolTip.text: accessibleName

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: button.containsMouse ? Theme.fill : "transparent"
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: root.isSignedIn ? "rectangle.portrait.and.arrow.right"
                                      : (Icons.has("person.crop.circle.badge.plus") ? "person.crop.circle.badge.plus" : "person")
                size: 13
                color: button.containsMouse ? Theme.phShellBright : Theme.phShellDim
            }
        }
    }
}
