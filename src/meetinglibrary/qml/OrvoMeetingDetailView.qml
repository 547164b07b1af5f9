import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Parleyhound.Design
import Parleyhound.MeetingLibrary

// A meeting recorded on this computer, in the Calls tab's detail pane: the
// header with its actions, then one scrolling column of the recording (or
// the notice that it cannot be opened), the summary, the topic outline and
// the transcript's speaker turns (built as they scroll into view).
Rectangle {
    id: root

    // Set by the Calls tab's detail pane.
    property string meetingId
    readonly property OrvoMeetingDetail detail: detailState
    readonly property OrvoAudioPlayer player: detailState.player
    // The turn whose menu, rename or correction is open.
    property int activeTurn: -1

    function turnItem(index) {
        return transcript.itemAtIndex(index)
    }
    // The menu, sheets and dialogs are made the first time they are asked
    // for: opening a meeting pays only for what it shows.
    function made(loader) {
        loader.active = true
        return loader.item
    }
    function openTurnMenu(index, item, x, y) {
        root.activeTurn = index
        const menu = made(turnMenuLoader) as Menu
        menu.popup(item, x, y)
    }
    function openRename(index, anchor) {
        root.activeTurn = index
        const popup = made(renameLoader)
        popup.parent = root
        const turn = transcript.itemAtIndex(index) as OrvoTranscriptTurn
        popup.view.currentName = detailState.speakerName(turn ? turn.speakerId : "")
        popup.speakerId = turn ? turn.speakerId : ""
        const at = anchor.mapToItem(root, 0, anchor.height + 4)
        popup.x = Math.max(8, Math.min(at.x, root.width - popup.width - 8))
        popup.y = at.y
        popup.open()
    }
    function openCorrection(index) {
        const turn = transcript.itemAtIndex(index) as OrvoTranscriptTurn
        if (!turn)
            return
        const popup = made(correctionLoader)
        popup.sheet.lineText = turn.text
        popup.sheet.words = detailState.correctableWords(turn.text)
        popup.open()
    }

    objectName: "meetingDetail"
    color: Theme.phShellCard
    // Another meeting: the transcript lets go of its rows before the detail
    // replaces them, so a row it is still building ahead of the view (once
    // the cache buffer is up) is cancelled while it exists; then it starts
    // at its top.
    function showMeeting() {
        transcript.model = null
        detailState.meetingId = root.meetingId
        transcript.model = detailState.turns
        transcript.positionViewAtBeginning()
    }
    onMeetingIdChanged: root.showMeeting()

    OrvoMeetingDetail {
        id: detailState
    }
    Component.onCompleted: {
        detailState.meetingId = root.meetingId
        detailState.appeared()
    }
    Component.onDestruction: detailState.disappeared()

    CallDetailHeader {
        id: header
        width: root.width
        title: detailState.title
        meta: detailState.meta

        OrvoMeetingActionBar {
            id: actionBar
            detail: detailState
            onRegenerateRequested: {
                const dialog = root.made(regenerateLoader) as Dialog
                dialog.open()
            }
            onSaveRequested: {
                saveDialog.selectedFile = saveDialog.currentFolder + "/" + detailState.exportFileName
                saveDialog.open()
            }
            onAccountRequested: {
                const popup = root.made(accountLoader)
                popup.view.name = ""
                popup.open()
            }
        }
    }
    Rectangle {
        id: divider
        anchors.top: header.bottom
        width: root.width
        height: 1
        color: Theme.phHair
    }

    OrvoTurnList {
        id: transcript
        objectName: "turnList"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: root.width
        detail: detailState
        backdrop: root.color
        onRenameRequested: (index, anchor) => root.openRename(index, anchor)
        onMenuRequested: (index, turn, x, y) => root.openTurnMenu(index, turn, x, y)

        header: Column {
            id: overview

            readonly property OrvoTurnList list: ListView.view as OrvoTurnList
            readonly property OrvoMeetingDetail detail: overview.list.detail
            readonly property OrvoAudioPlayer player: overview.list.player

            x: 16
            width: overview.list.columnWidth
            topPadding: 16
            spacing: 4

            // Told only once the open has failed: one still under way (a busy
            // computer) is no failure.
            ShellCard {
                objectName: "recordingNotice"
                visible: overview.detail.hasRecording && !overview.player.isLoaded && !overview.player.isOpening
                width: overview.width
                backdrop: overview.list.backdrop
                Row {
                    spacing: 10
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "waveform.slash"
                        size: 13
                        color: Theme.phShellDim
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("This meeting kept a recording, but the file could not be opened.")
                        font: Theme.app(12)
                        color: Theme.phShellBody
                    }
                    PHPlainButton {
                        objectName: "recordingRetry"
                        anchors.verticalCenter: parent.verticalCenter
                        width: retryText.implicitWidth
                        height: 20
                        accessibleName: qsTr("Try again")
                        onClicked: overview.player.retry()
                        Text {
                            id: retryText
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Try again")
                            font: Theme.app(12, Font.DemiBold)
                            color: Theme.phShellBright
                        }
                    }
                }
            }

            PHCallPlayer {
                objectName: "meetingPlayer"
                visible: overview.player.isLoaded
                width: overview.width
                peaks: overview.detail.peaks
                isDecoding: overview.detail.peaksDecoding
                duration: overview.player.duration
                position: overview.player.position
                isPlaying: overview.player.isPlaying
                rate: overview.player.rate
                markers: overview.detail.markers
                onToggle: overview.player.togglePlayback()
                onSeek: seconds => overview.player.seek(seconds)
                onSkipBack: overview.player.skipBack()
                onSpeed: overview.player.cycleRate()
            }

            OrvoSummarySection {
                objectName: "summarySection"
                visible: overview.detail.hasSummary
                width: overview.width
                detail: overview.detail
            }

            CallDetailSectionLabel {
                visible: overview.detail.topicCount >= 2
                text: qsTr("In this meeting")
            }
            PHCallSections {
                objectName: "topicOutline"
                visible: overview.detail.topicCount >= 2
                width: overview.width
                backdrop: overview.list.backdrop
                sections: overview.detail.sections
                position: overview.player.position
                onSeek: seconds => overview.detail.playFrom(seconds)
            }

            CallDetailSectionLabel {
                visible: overview.detail.hasLines
                text: qsTr("Transcript")
            }
            Text {
                objectName: "noTranscript"
                visible: overview.detail.hasMeeting && !overview.detail.hasLines
                topPadding: 8
                text: qsTr("No transcript was captured for this meeting.")
                font: Theme.app(12)
                color: Theme.phShellDim
            }
            Item {
                width: 1
                height: 4
            }
        }

        delegate: OrvoTranscriptTurn {
            id: turn

            readonly property OrvoTurnList list: ListView.view as OrvoTurnList

            x: 16
            width: turn.list.columnWidth
            onPlayRequested: seconds => turn.list.detail.playFrom(seconds)
            onRenameRequested: anchor => turn.list.renameRequested(turn.index, anchor)
            onMenuRequested: (x, y) => turn.list.menuRequested(turn.index, turn, x, y)
        }

        footer: Item {
            width: 1
            height: 120
        }
    }

    Connections {
        target: root.Window.window
        enabled: transcript.cacheBuffer === 0
        function onFrameSwapped() {
            transcript.cacheBuffer = 400
        }
    }

    // The fade over the column's bottom.
    Rectangle {
        anchors.bottom: parent.bottom
        width: root.width - 12
        height: 112
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.alpha(Theme.phShellCard, 0) }
            GradientStop { position: 1; color: Theme.phShellCard }
        }
    }

    Loader {
        id: turnMenuLoader
        active: false
        sourceComponent: Menu {
            objectName: "turnMenu"
            MenuItem {
                objectName: "correctWord"
                text: qsTr("Correct a word\u2026")
                onTriggered: () => root.openCorrection(root.activeTurn)
            }
        }
    }

    component RenamePopup: Popup {
        // Its content, created with it.
        readonly property OrvoSpeakerRenameView view: contentItem as OrvoSpeakerRenameView
        property string speakerId
    }
    Loader {
        id: renameLoader
        active: false
        sourceComponent: RenamePopup {
            id: renamePopup
            objectName: "renamePopup"
            padding: 0
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            onOpened: renamePopup.view.reset()
            background: Rectangle {
                radius: 10
                color: Theme.phShellCard
                border.width: 1
                border.color: Theme.phHair
            }
            contentItem: OrvoSpeakerRenameView {
                onSaved: name => {
                    detailState.renameSpeaker(renamePopup.speakerId, name)
                    renamePopup.close()
                }
                onCancelled: renamePopup.close()
            }
        }
    }

    component CorrectionPopup: Popup {
        // Its content, created with it.
        readonly property CorrectionSheet sheet: contentItem as CorrectionSheet
    }
    Loader {
        id: correctionLoader
        active: false
        sourceComponent: CorrectionPopup {
            id: correctionPopup
            objectName: "correctionPopup"
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            focus: true
            padding: 0
            closePolicy: Popup.CloseOnEscape
            onOpened: correctionPopup.sheet.reset()
            contentItem: CorrectionSheet {
                onSaved: (heard, correct) => {
                    detailState.addCorrection(heard, correct)
                    correctionPopup.close()
                }
                onCancelled: correctionPopup.close()
            }
        }
    }

    component AccountPopup: Popup {
        // Its content, created with it.
        readonly property OrvoCompanyConfirmView view: contentItem as OrvoCompanyConfirmView
    }
    Loader {
        id: accountLoader
        active: false
        sourceComponent: AccountPopup {
            id: accountPopup
            objectName: "accountPopup"
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            focus: true
            padding: 16
            closePolicy: Popup.CloseOnEscape
            onOpened: accountPopup.view.field.forceActiveFocus()
            background: Rectangle {
                radius: 12
                color: Theme.phShellContent
            }
            contentItem: OrvoCompanyConfirmView {
                implicitWidth: 360
                onConfirmed: answer => {
                    detailState.setAccount(answer)
                    accountPopup.close()
                }
                onSkipped: accountPopup.close()
            }
        }
    }

    Loader {
        id: regenerateLoader
        active: false
        sourceComponent: Dialog {
            id: regenerateDialog
            objectName: "regenerateDialog"
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: 400
            modal: true
            title: qsTr("Regenerate this summary?")
            closePolicy: Popup.CloseOnEscape
            contentItem: Text {
                text: qsTr("The transcript is re-read and the summary rewritten. If the new one would be empty, or would drop action items, participants or open questions, it is refused and the current summary is kept.")
                wrapMode: Text.Wrap
                font: Theme.app(12)
                color: Theme.phShellBody
            }
            footer: Item {
                implicitHeight: regenerateButtons.implicitHeight + 24
                Row {
                    id: regenerateButtons
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Button {
                        objectName: "regenerateConfirm"
                        text: qsTr("Regenerate")
                        onClicked: () => {
                            regenerateDialog.close()
                            detailState.regenerate()
                        }
                    }
                    Button {
                        objectName: "regenerateCancel"
                        text: qsTr("Cancel")
                        onClicked: regenerateDialog.close()
                    }
                }
            }
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: qsTr("Save the meeting as text")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("Save")
        nameFilters: [qsTr("Text files (*.txt)")]
        defaultSuffix: "txt"
        currentFolder: detailState.exportFolder
        onAccepted: detailState.exportTo(selectedFile)
    }
}
