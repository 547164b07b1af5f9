import QtQuick
import Parleyhound.Design
import Parleyhound.Knowledge

// The seven domains as a scrolling row of buttons, each with its count
// badge (none for the overview or a count of 0), over a hairline.
Rectangle {
    id: root

    required property SellerIntelligenceController intelligence

    objectName: "domainPicker"
    implicitHeight: strip.height + 1
    color: Theme.phShellContent

    Flickable {
        id: strip
        x: 24
        width: root.width - 48
        height: buttons.height + 20
        contentWidth: buttons.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: buttons
            y: 11
            spacing: 6

            Repeater {
                model: root.intelligence.domains

                PHPlainButton {
                    id: button

                    required property string rawValue
                    required property string label
                    required property int count
                    required property bool selected

                    objectName: "salesKnowledge.domain." + rawValue
                    width: content.implicitWidth + 24
                    height: content.implicitHeight + 16
                    accessibleName: label
                    focusRadius: 9
                    Accessible.selected: selected
                    onClicked: root.intelligence.selectDomain(rawValue)

                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: button.selected ? Theme.fillHover : Theme.phShellCard
                        border.width: 1
                        border.color: button.selected ? Theme.alpha(Theme.phShellBright, 0.55) : Theme.phHair
                    }
                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 6

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: button.label
                            font: Theme.app(12, Font.DemiBold)
                            color: button.selected ? Theme.phShellBright : Theme.phShellMuted
                        }
                        Rectangle {
                            objectName: "countBadge"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: button.count >= 1
                            width: badgeText.implicitWidth + 12
                            height: badgeText.implicitHeight + 2
                            radius: height / 2
                            color: button.selected ? Theme.phCard : Theme.fill

                            Text {
                                id: badgeText
                                objectName: "countText"
                                anchors.centerIn: parent
                                text: button.count
                                font: Theme.app(10, Font.Bold)
                                color: button.selected ? Theme.phShellBright : Theme.phShellDim
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.alpha(Theme.phHairSoft, 0.6)
    }
}
