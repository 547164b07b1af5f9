import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.Settings

// One device section of the audio card: its title (and caption), the trigger
// that shows the chosen device and opens the list of devices under it, and
// the section's test button (the children). A click anywhere else closes the
// list; a click on its own trigger closes it too, and one on the other
// section's trigger opens that list instead, in one step.
Column {
    id: root

    property string title
    // Empty: no caption.
    property string caption
    property string symbol
    property string shownName
    property AudioDeviceListModel deviceList
    readonly property bool listOpen: list.visible
    default property alias buttons: buttonRow.data

    // A device was chosen in the list.
    signal picked(string uid)

    spacing: 8

    Text {
        width: parent.width
        text: root.title
        font: Theme.app(14, Font.Medium)
        color: Theme.phShellBright
    }
    Text {
        objectName: "caption"
        width: parent.width
        visible: root.caption.length > 0
        text: root.caption
        font: Theme.app(12)
        color: Theme.phShellLabel
        wrapMode: Text.Wrap
    }

    Row {
        id: buttonRow
        spacing: 16

        PHPlainButton {
            id: trigger
            objectName: "trigger"
            width: Math.max(120, Math.min(400, root.width - 104))
            height: 36
            focusRadius: 10
            accessibleName: root.title + ": " + root.shownName
            onClicked: list.visible ? list.close() : list.open()

            Rectangle {
                anchors.fill: parent
                radius: 10
                color: Theme.phShellCardAlt
                border.width: 1
                border.color: Theme.phHair
            }
            SymbolIcon {
                id: triggerSymbol
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                name: root.symbol
                size: 13
                color: Theme.phShellBody
            }
            Text {
                objectName: "shownName"
                anchors.left: triggerSymbol.right
                anchors.leftMargin: 8
                anchors.right: chevron.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                text: root.shownName
                font: Theme.app(13, Font.Medium)
                color: Theme.phShellBright
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            SymbolIcon {
                id: chevron
                objectName: "chevron"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 9
                color: Theme.phShellBody
                rotation: list.visible ? 180 : 0

                Behavior on rotation {
                    NumberAnimation {
                        duration: 150
                        easing.type: Easing.OutQuad
                    }
                }
            }

            // Hangs 2 pt under the trigger, over everything else; a press
            // outside both the list and its trigger closes it and still
            // reaches what is under the pointer.
            Popup {
                id: list
                objectName: "deviceList"
                y: trigger.height + 2
                width: trigger.width
                padding: 0
                modal: false
                focus: false
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside | Popup.CloseOnPressOutsideParent

                enter: Transition {
                    NumberAnimation {
                        property: "opacity"
                        from: 0
                        to: 1
                        duration: 150
                        easing.type: Easing.OutQuad
                    }
                }
                exit: Transition {
                    NumberAnimation {
                        property: "opacity"
                        from: 1
                        to: 0
                        duration: 150
                        easing.type: Easing.OutQuad
                    }
                }

                background: Item {
                    // The shadow: a few soft rings under the card.
                    Repeater {
                        model: 4
                        Rectangle {
                            required property int index
                            x: -(index + 1) * 2
                            y: 6 - (index + 1) * 2 + 2
                            width: parent.width + (index + 1) * 4
                            height: parent.height + (index + 1) * 4
                            radius: 10 + (index + 1) * 2
                            color: Theme.alpha("#000000", 0.05)
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: Theme.phShellCard
                        border.width: 1
                        border.color: Theme.phHair
                    }
                }

                Column {
                    objectName: "deviceRows"
                    width: list.availableWidth
                    topPadding: 1
                    bottomPadding: 1

                    Repeater {
                        model: root.deviceList
                        delegate: Column {
                            id: entry
                            required property string uid
                            required property string name
                            required property bool selected
                            required property bool last

                            width: list.availableWidth

                            PHPlainButton {
                                objectName: "device:" + entry.uid
                                width: parent.width
                                height: rowName.implicitHeight + 20
                                accessibleName: entry.name
                                onClicked: {
                                    root.picked(entry.uid);
                                    list.close();
                                }

                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: 1
                                    color: entry.selected ? Theme.fillHover : "transparent"
                                }
                                Text {
                                    id: rowName
                                    x: 14
                                    width: parent.width - 28
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: entry.name
                                    font: Theme.app(13, entry.selected ? Font.DemiBold : Font.Normal)
                                    color: entry.selected ? Theme.phShellBright : Theme.phShellMuted
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }
                            Rectangle {
                                visible: !entry.last
                                width: parent.width
                                height: 1
                                color: Theme.phHair
                            }
                        }
                    }
                }
            }
        }
    }
}
