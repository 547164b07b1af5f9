import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.MeetingLibrary

// The stored word corrections, each as heard (struck through) → as written,
// with its remove button; a long list scrolls inside 132 points. New ones
// come from a transcript turn's "Correct a word…".
Column {
    id: root

    // The dictionary store shown; the shared one when not set.
    property alias store: dictionaryModel.store
    readonly property OrvoDictionaryModel model: dictionaryModel

    spacing: 8

    OrvoDictionaryModel {
        id: dictionaryModel
    }

    Text {
        text: qsTr("DICTIONARY")
        font: Theme.app(10, Font.DemiBold)
        color: Theme.phShellDim
    }
    Text {
        objectName: "dictionaryEmpty"
        visible: dictionaryModel.count === 0
        width: root.width
        wrapMode: Text.Wrap
        text: qsTr("No corrections yet. Right-click a word in a transcript to fix how it's spelled, every meeting after learns it.")
        font: Theme.app(11)
        color: Theme.phShellDim
    }
    Text {
        objectName: "dictionaryError"
        visible: dictionaryModel.error.length > 0
        width: root.width
        wrapMode: Text.Wrap
        text: dictionaryModel.error
        font: Theme.app(11)
        color: Theme.phError
    }
    ListView {
        id: entries
        objectName: "dictionaryList"
        visible: dictionaryModel.count > 0
        width: root.width
        height: Math.min(contentHeight, 132)
        clip: true
        spacing: 6
        boundsBehavior: Flickable.StopAtBounds
        model: dictionaryModel
        ScrollBar.vertical: ScrollBar {
            policy: entries.contentHeight > 132 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        delegate: Item {
            id: entry

            required property int index
            required property string heard
            required property string written

            width: ListView.view.width - 12
            height: Math.max(removeButton.height, heardText.implicitHeight)

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    id: heardText
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.heard
                    font: Theme.app(12)
                    color: Theme.phShellDim
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Theme.phShellDim
                    }
                }
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.right"
                    size: 8
                    color: Theme.phShellDim
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.written
                    font: Theme.app(12, Font.Medium)
                    color: Theme.phShellBody
                }
            }
            PHPlainButton {
                id: removeButton
                objectName: "removeCorrection"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                accessibleName: qsTr("Remove this correction")
                ToolTip.visible: removeButton.containsMouse
                ToolTip.text: qsTr("Remove this correction")
                onClicked: (entry.ListView.view.model as OrvoDictionaryModel).remove(entry.index)
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "xmark.circle.fill"
                    size: 11
                    color: Theme.phShellDim
                }
            }
        }
    }
}
