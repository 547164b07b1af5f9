import QtQuick
import Parleyhound.Design

// The two-way control above the Varoz Izove content: Intelligence, then Files,
// at the leading edge of a rounded track.
Rectangle {
    id: root

    // The selected segment's key ("intelligence" or "files").
    property string selection
    readonly property var segments: [
        { key: "intelligence", label: qsTr("Intelligence") },
        { key: "files", label: qsTr("Files") }
    ]

    signal selected(string value)

    objectName: "salesKnowledge.segment"
    implicitHeight: buttons.implicitHeight + 6
    radius: 10
    color: Theme.phShellCard
    border.width: 1
    border.color: Theme.phHair
    Accessible.role: Accessible.PageTabList
    Accessible.name: qsTr("Varoz Izove sections")

    Row {
        id: buttons
        x: 3
        y: 3
        spacing: 4

        Repeater {
            model: root.segments
            delegate: Rectangle {
                id: button
                required property var modelData
                readonly property bool current: root.selection === modelData.key

                objectName: "salesKnowledge.segment." + modelData.key
                width: label.implicitWidth + 28
                height: label.implicitHeight + 14
                radius: 8
                color: current ? Theme.fillHover : "transparent"
                border.width: 1
                border.color: current ? Theme.phHair : "transparent"
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: current
                Accessible.onPressAction: press()

                function press() {
                    if (!current)
                        root.selected(modelData.key);
                }

                Behavior on color {
                    ColorAnimation {
                        duration: 150
                        easing.type: Easing.InOutQuad
                    }
                }

                Text {
                    id: label
                    anchors.centerIn: parent
                    text: button.modelData.label
                    font: Theme.app(12, Font.DemiBold)
                    color: button.current ? Theme.phShellBright : Theme.phShellMuted
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: button.press()
                }
            }
        }
    }
}
