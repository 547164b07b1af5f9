import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// The search box of the dashboard screens. It prefers `idealWidth`, never
// grows past it and shrinks to 120 pt in a layout that is short of room.
Rectangle {
    id: root

    property string placeholder
    property string text
    property real idealWidth: 210

    // The user changed the text.
    signal edited(string text)

    implicitWidth: idealWidth
    implicitHeight: 30
    Layout.minimumWidth: 120
    Layout.preferredWidth: idealWidth
    Layout.maximumWidth: idealWidth
    Layout.fillWidth: true
    radius: 8
    color: Theme.phCardInner
    border.width: 1
    border.color: Theme.phHair

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 7

        SymbolIcon {
            name: "magnifyingglass"
            size: 13
            color: Theme.phShellDim
        }
        TextInput {
            id: entry
            activeFocusOnTab: true
            Layout.fillWidth: true
            text: root.text
            onTextEdited: {
                root.text = text;
                root.edited(text);
            }
            font: Theme.app(12)
            color: Theme.phShellBright
            selectionColor: Theme.alpha(Theme.ink, 0.18)
            selectedTextColor: Theme.phShellBright
            selectByMouse: true
            clip: true
            Accessible.name: root.placeholder

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.placeholder
                font: Theme.app(12)
                color: Theme.phShellDim
                visible: entry.text.length === 0
            }
        }
    }
}
