import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Knowledge

// The knowledge files: the list with its search and paging, the upload and
// the question before a deletion. Inside the Varoz Izove tab it shows without
// its own heading and background (`showsPageChrome` off).
Rectangle {
    id: root

    property AppShell shell
    // Off inside the Varoz Izove tab, which draws the heading and background.
    property bool showsPageChrome: true
    readonly property KnowledgeFilesController controller: filesController

    objectName: "dashboardKnowledgeView"
    color: showsPageChrome ? Theme.phShellContent : "transparent"

    KnowledgeFilesController {
        id: filesController
        shell: root.shell
    }

    Component.onCompleted: filesController.appeared()

    ShellScreenIn {
        anchors.fill: parent
        value: root.showsPageChrome

        Column {
            id: page
            x: 24
            y: root.showsPageChrome ? 20 : 4
            width: parent.width - 48
            height: parent.height - y - 28
            spacing: 18

            Item {
                id: header
                width: parent.width
                height: Math.max(titleBlock.height, uploadButton.height)

                ShellScreenHeader {
                    id: titleBlock
                    visible: root.showsPageChrome
                    anchors.left: parent.left
                    anchors.right: search.left
                    anchors.rightMargin: 12
                    anchors.bottom: parent.bottom
                    title: qsTr("Varoz Izove")
                    subtitle: qsTr("Files Parleyhound uses to ground your coaching.")
                }
                Text {
                    visible: !root.showsPageChrome
                    anchors.left: parent.left
                    anchors.right: search.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: uploadButton.verticalCenter
                    text: qsTr("Indexed files")
                    font: Theme.app(13, Font.DemiBold)
                    color: Theme.phShellLabel
                    elide: Text.ElideRight
                }
                ShellSearchField {
                    id: search
                    objectName: "knowledgeSearch"
                    anchors.right: uploadButton.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: uploadButton.verticalCenter
                    width: Math.max(120, Math.min(idealWidth, header.width - uploadButton.width - 160))
                    placeholder: qsTr("Search files")
                    text: filesController.searchQuery
                    onEdited: value => filesController.searchQuery = value
                }
                ShellPrimaryButton {
                    id: uploadButton
                    objectName: "knowledgeUpload"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    enabled: !filesController.isUploading
                    title: filesController.isUploading ? qsTr("Uploading…") : qsTr("Upload")
                    icon: filesController.isUploading ? "" : "arrow.up.doc"
                    onClicked: picker.open()
                }
            }

            Text {
                id: uploadError
                objectName: "knowledgeUploadError"
                visible: filesController.uploadError.length > 0
                width: parent.width
                text: filesController.uploadError
                font: Theme.app(12)
                color: Theme.phError
                wrapMode: Text.Wrap
            }

            ShellCard {
                id: card
                objectName: "knowledgeCard"
                width: parent.width
                height: page.height - header.height - page.spacing
                        - (uploadError.visible ? uploadError.height + page.spacing : 0)
                flush: true
                backdrop: root.showsPageChrome ? Theme.phShellContent : Theme.phShellContent

                ShellTableHeader {
                    width: card.width
                    columns: [
                        { label: qsTr("File name") },
                        { label: qsTr("Status"), width: 120, tooltip: qsTr("Content availability for chatbot responses") },
                        { label: qsTr("Created"), width: 120 },
                        { label: "", width: 34 }
                    ]
                }

                Item {
                    width: card.width
                    height: card.height - 34

                    Spinner {
                        objectName: "knowledgeLoading"
                        visible: filesController.isLoading && fileList.count === 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 44
                        size: 16
                    }

                    // The first page failed: said, never taken for no files.
                    LoadFailureView {
                        objectName: "knowledgeLoadFailure"
                        visible: !filesController.isLoading && fileList.count === 0
                                 && filesController.loadError.length > 0
                        x: 24
                        y: 44
                        width: parent.width - 48
                        title: qsTr("Couldn't load your files")
                        message: filesController.loadError
                        onRetry: filesController.reload()
                    }

                    KnowledgeDropZone {
                        visible: !filesController.isLoading && fileList.count === 0
                                 && filesController.loadError.length === 0
                        width: parent.width
                        searching: filesController.searchQuery.length > 0
                        chooseEnabled: !filesController.isUploading
                        onChoose: picker.open()
                    }

                    ListView {
                        id: fileList
                        objectName: "knowledgeList"
                        anchors.fill: parent
                        clip: true
                        visible: count > 0
                        model: filesController.files
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {
                            policy: ScrollBar.AsNeeded
                        }

                        delegate: Column {
                            id: rowHolder
                            required property int index
                            required property string knowledgeUuid
                            required property string displayName
                            required property bool isIndexed
                            required property string createdText

                            width: ListView.view.width

                            ShellHairline {
                                visible: rowHolder.index > 0
                                width: parent.width
                            }
                            KnowledgeRow {
                                objectName: "knowledgeRow:" + rowHolder.knowledgeUuid
                                width: parent.width
                                displayName: rowHolder.displayName
                                isIndexed: rowHolder.isIndexed
                                createdText: rowHolder.createdText
                                onDeleteRequested: filesController.requestDelete(rowHolder.index)
                            }
                        }

                        footer: Item {
                            width: ListView.view.width
                            height: filesController.hasMore ? 44 : 0
                            visible: filesController.hasMore

                            Spinner {
                                objectName: "knowledgeMore"
                                anchors.centerIn: parent
                                size: 14
                            }
                        }

                        // The spinner under the rows came into view: the next
                        // page (asked again after a failure).
                        onAtYEndChanged: {
                            if (atYEnd && filesController.hasMore)
                                filesController.loadMore();
                        }
                    }
                }
            }
        }
    }

    // Over the whole window, as a modal question is.
    KBDeleteConfirmDialog {
        parent: Overlay.overlay
        anchors.fill: parent
        visible: opacity > 0
        // While it fades out, clicks reach the screen again.
        enabled: filesController.hasPendingDelete
        opacity: filesController.hasPendingDelete ? 1 : 0
        fileName: filesController.pendingDeleteName
        onCancelled: filesController.cancelDelete()
        onDeleteConfirmed: filesController.confirmDelete()

        Behavior on opacity {
            NumberAnimation {
                duration: 150
                easing.type: Easing.InOutQuad
            }
        }
    }

    FileDialog {
        id: picker
        objectName: "knowledgePicker"
        title: qsTr("Choose a file for your knowledge base")
        fileMode: FileDialog.OpenFile
        // The user's own files, not the folder the application started in.
        currentFolder: filesController.pickerFolder
        nameFilters: [qsTr("PDF and text files (*.pdf *.txt)")]
        onAccepted: filesController.uploadFile(selectedFile)
    }
}
