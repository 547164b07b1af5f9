import QtQuick
import Parleyhound.Design
import Parleyhound.AddContext

// The add-context panel of the live-coach widget: a title row with a close
// button, the prospect's website, and the context with a microphone button
// for dictation. Every change it shows comes from the model; each field's
// edit asks the model to save that field once typing stops. The panel's outer
// size and background come from its host.
Item {
    id: root

    required property AddContextViewModel viewModel
    // Which field has the keyboard focus: "website", "context" or "".
    readonly property string focusedField: websiteInput.activeFocus ? "website"
                                         : contextInput.activeFocus ? "context" : ""

    signal closeRequested

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column

        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 16

        // ---- Title row
        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, 25)

            Text {
                id: title
                objectName: "addContextTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "Add Context"
                font: Theme.app(20)
                color: Theme.phShellBright
            }

            PHPlainButton {
                objectName: "addContextClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 25
                height: 25
                focusRadius: 12.5
                accessibleName: "Close"
                onClicked: root.closeRequested()

                SymbolIcon {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 13
                    color: Theme.phShellBright
                }
            }
        }

        // ---- Website row
        Rectangle {
            id: websiteBox
            objectName: "websiteBox"
            width: parent.width
            height: 56
            radius: 12
            color: Theme.phShellCardAlt
            border.width: 1
            border.color: Theme.phHair

            Row {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16

                Item {
                    width: parent.width - (websiteSaved.shown ? websiteSaved.implicitWidth + 8 : 0)
                    height: parent.height

                    Text {
                        objectName: "websitePlaceholder"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Company URL"
                        font: Theme.app(16)
                        color: Theme.phShellDim
                        visible: root.viewModel.companyWebsite.length === 0
                    }

                    TextInput {
                        id: websiteInput
                        objectName: "websiteInput"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        clip: true
                        text: root.viewModel.companyWebsite
                        font: Theme.app(16)
                        color: Theme.phShellBright
                        selectByMouse: true
                        activeFocusOnTab: true
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        Accessible.role: Accessible.EditableText
                        Accessible.name: "Company URL"
                        onTextEdited: {
                            root.viewModel.companyWebsite = text;
                            root.viewModel.scheduleSave(AddContextViewModel.Website);
                        }
                    }
                }

                AddContextSavedBadge {
                    id: websiteSaved
                    objectName: "websiteSaved"
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    shown: root.viewModel.isWebsiteSaved
                }
            }

            // Clicks anywhere in the row (the placeholder takes none) focus the field.
            TapHandler {
                onTapped: websiteInput.forceActiveFocus()
            }

            FieldFocusRing {
                shown: root.focusedField === "website"
            }
        }

        // ---- Context block
        Rectangle {
            id: contextBox
            objectName: "contextBox"
            width: parent.width
            height: 108
            radius: 12
            color: Theme.phShellCardAlt
            border.width: 1
            border.color: Theme.phHair

            Text {
                objectName: "contextPlaceholder"
                x: 16
                y: 12
                text: root.viewModel.isMicActive ? "Speaking..." : "Context"
                font: Theme.app(16)
                color: Theme.phShellDim
                visible: root.viewModel.contextText.length === 0
            }

            Flickable {
                id: contextFlick
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12 + 44
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                contentWidth: width
                contentHeight: contextInput.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                TextEdit {
                    id: contextInput
                    objectName: "contextInput"
                    width: contextFlick.width
                    leftPadding: 4
                    topPadding: 2
                    text: root.viewModel.contextText
                    font: Theme.app(16)
                    color: Theme.phShellBright
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    activeFocusOnTab: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Context"
                    onCursorRectangleChanged: {
                        if (cursorRectangle.y < contextFlick.contentY)
                            contextFlick.contentY = cursorRectangle.y;
                        else if (cursorRectangle.y + cursorRectangle.height > contextFlick.contentY + contextFlick.height)
                            contextFlick.contentY = cursorRectangle.y + cursorRectangle.height - contextFlick.height;
                    }
                    onTextChanged: {
                        if (text === root.viewModel.contextText)
                            return;
                        // The model keeps the first 1,000 characters; the binding
                        // then brings the field back to them.
                        root.viewModel.contextText = text;
                        root.viewModel.scheduleSave(AddContextViewModel.Context);
                    }
                }
            }

            TapHandler {
                onTapped: contextInput.forceActiveFocus()
            }

            AddContextSavedBadge {
                objectName: "contextSaved"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.leftMargin: 16
                anchors.bottomMargin: 8
                shown: root.viewModel.isContextSaved
            }

            PHPlainButton {
                id: micButton
                objectName: "micButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                width: 36
                height: 36
                focusRadius: 18
                enabled: root.viewModel.canDictate || root.viewModel.isMicActive
                accessibleName: root.viewModel.isMicActive ? "Stop dictation" : "Dictate context"
                onClicked: root.viewModel.toggleMic()

                Rectangle {
                    objectName: "micCircle"
                    anchors.fill: parent
                    radius: width / 2
                    color: root.viewModel.isMicActive ? Theme.phError : Theme.phAccent
                    opacity: micButton.enabled ? 1 : 0.4
                }

                SymbolIcon {
                    objectName: "micSymbol"
                    anchors.centerIn: parent
                    name: root.viewModel.isMicActive ? "stop.fill" : "mic.fill"
                    size: 16
                    color: "white"
                }
            }

            FieldFocusRing {
                shown: root.focusedField === "context"
            }
        }

        // Why dictation stopped or could not start.
        Text {
            objectName: "dictationError"
            width: parent.width
            visible: text.length > 0
            text: root.viewModel.dictationError
            wrapMode: Text.WordWrap
            font: Theme.app(12, Font.Medium)
            color: Theme.phError
        }
    }

    component FieldFocusRing: Rectangle {
        property bool shown: false

        anchors.fill: parent
        anchors.margins: -3
        radius: 15
        color: "transparent"
        border.width: 2
        border.color: Theme.inkTertiary
        opacity: shown ? 1 : 0
        enabled: false
    }
}
