import QtQuick
import Parleyhound.Design
import Parleyhound.Dictation

// The Vocabulary pane: the word replacements in the order they are applied,
// edited in place (every keystroke is stored), a row added with the plus
// button and the selected row removed with the minus button. Lines pasted
// from the clipboard ("heard<Tab>replacement") become rows, except those with
// an empty side.
Column {
    id: root

    // The selected row, -1 for none; forgotten with the pane.
    property int selectedRow: -1

    objectName: "vocabularyPane"
    spacing: 20

    VocabularyPaneModel {
        id: pane
        objectName: "vocabularyModel"
    }

    PHSection {
        width: root.width
        title: qsTr("Replacements")
        icon: "text.book.closed.fill"

        Text {
            width: root.width
            text: qsTr("Fix names and jargon Whisper mishears. Applied in order, on word boundaries - and also fed to Whisper as a bias prompt, so the right spelling is more likely in the first place.")
            font: Theme.app(12)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }

        Rectangle {
            objectName: "vocabularyTable"
            width: root.width
            height: Math.max(240, table.implicitHeight + 16)
            radius: 16
            color: Theme.phShellCardAlt

            Column {
                id: table
                x: 12
                y: 8
                width: parent.width - 24
                spacing: 2

                Row {
                    spacing: 8
                    height: 24

                    Repeater {
                        model: [qsTr("Heard"), qsTr("Replaced with"), qsTr("Ignore case")]

                        delegate: Text {
                            required property string modelData
                            required property int index

                            width: index === 2 ? 90 : (table.width - 106) / 2
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            font: Theme.app(12, Font.Medium)
                            color: Theme.phShellBody
                        }
                    }
                }

                Repeater {
                    id: rowsRepeater
                    model: pane.rows

                    delegate: Rectangle {
                        id: entryRow

                        required property int index
                        required property string from
                        required property string to
                        required property bool caseInsensitive
                        readonly property bool selected: root.selectedRow === index

                        function focusHeard() {
                            heard.focusEntry();
                        }

                        objectName: "vocabularyRow-" + index
                        width: table.width
                        height: 40
                        radius: 8
                        color: selected ? Theme.alpha(Theme.phAccent, 0.10) : "transparent"

                        TapHandler {
                            onTapped: root.selectedRow = entryRow.index
                        }

                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8

                            DictationField {
                                id: heard
                                objectName: "heardField"
                                width: (table.width - 106) / 2
                                padding: 6
                                color: Theme.phShellContent
                                placeholder: qsTr("parley hound")
                                text: entryRow.from
                                onEdited: text => pane.rows.setFrom(entryRow.index, text)
                                onEditingChanged: {
                                    if (editing)
                                        root.selectedRow = entryRow.index;
                                }
                            }
                            DictationField {
                                objectName: "replacementField"
                                width: (table.width - 106) / 2
                                padding: 6
                                color: Theme.phShellContent
                                placeholder: qsTr("Parleyhound")
                                text: entryRow.to
                                onEdited: text => pane.rows.setTo(entryRow.index, text)
                                onEditingChanged: {
                                    if (editing)
                                        root.selectedRow = entryRow.index;
                                }
                            }
                            Item {
                                width: 90
                                height: 24

                                PHPlainButton {
                                    objectName: "ignoreCase"
                                    x: 4
                                    width: 18
                                    height: 18
                                    anchors.verticalCenter: parent.verticalCenter
                                    focusRadius: 4
                                    accessibleName: qsTr("Ignore case")
                                    Accessible.role: Accessible.CheckBox
                                    Accessible.checkable: true
                                    Accessible.checked: entryRow.caseInsensitive
                                    onClicked: {
                                        root.selectedRow = entryRow.index;
                                        pane.rows.setCaseInsensitive(entryRow.index, !entryRow.caseInsensitive);
                                    }

                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 4
                                        color: entryRow.caseInsensitive ? Theme.phAccent : Theme.phShellContent
                                        border.width: 1
                                        border.color: entryRow.caseInsensitive ? Theme.phAccent : Theme.phHair
                                    }
                                    SymbolIcon {
                                        anchors.centerIn: parent
                                        visible: entryRow.caseInsensitive
                                        name: "checkmark"
                                        size: 11
                                        color: Theme.phShellContent
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Row {
            spacing: 8

            DictationButton {
                objectName: "addEntry"
                width: 32
                accessibleName: qsTr("Add a replacement")
                onClicked: {
                    const row = pane.rows.addBlank();
                    root.selectedRow = row;
                    Qt.callLater(() => {
                        const item = rowsRepeater.itemAt(row);
                        if (item)
                            item.focusHeard();
                    });
                }

                SymbolIcon {
                    anchors.centerIn: parent
                    name: "plus"
                    size: 12
                    color: Theme.phShellBright
                }
            }
            DictationButton {
                objectName: "removeEntry"
                width: 32
                enabled: root.selectedRow >= 0 && root.selectedRow < pane.rows.count
                accessibleName: qsTr("Remove the selected replacement")
                onClicked: {
                    pane.rows.remove(root.selectedRow);
                    root.selectedRow = -1;
                }

                SymbolIcon {
                    anchors.centerIn: parent
                    name: "minus"
                    size: 12
                    color: Theme.phShellBright
                }
            }
            DictationButton {
                objectName: "pasteEntries"
                title: qsTr("Paste lines")
                onClicked: pasteNote.added = pane.pasteClipboard()
            }
            Text {
                id: pasteNote

                property int added: -1

                objectName: "pasteNote"
                anchors.verticalCenter: parent.verticalCenter
                visible: added >= 0
                text: added === 0 ? qsTr("Nothing to add - paste lines like \"parley hound<Tab>Parleyhound\".") : (added === 1 ? qsTr("1 replacement added.") : qsTr("%1 replacements added.").arg(added))
                font: Theme.app(12)
                color: Theme.phShellBody
            }
        }
    }
}
