import QtQuick
import QtQuick.Controls
import Parleyhound.Calls
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Shell

// The Calls tab: stored meetings and the team's backend calls in one list
// with its search, filter bar and pinned day sections, and the selected
// item's detail beside it. Without any call (and without a search) an empty
// state invites the user to record, or to sign in first; it shows only once
// the backend said it has no call: while the first page loads a spinner
// stands in its place, and a failed load says so with "Try again".
Rectangle {
    id: root

    required property AppShell shell
    readonly property CallsViewState viewState: callsState

    objectName: "callsView"
    color: Theme.phShellContent

    CallsViewState {
        id: callsState
        dashboard: root.shell.dashState
        session: root.shell.session
        needsSignIn: root.shell.needsSignInToRecord
    }

    Component.onCompleted: callsState.appeared()

    Shortcut {
        sequence: StandardKey.Find
        enabled: !callsState.hasNoCalls
        onActivated: {
            const field = splitLoader.item ? splitLoader.item.searchField : null
            if (field)
                field.forceActiveFocus()
        }
    }

    // The empty state.
    Column {
        objectName: "callsEmptyState"
        visible: callsState.hasNoCalls
        anchors.centerIn: parent
        width: Math.min(parent.width - 56, 420)
        spacing: 10

        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "waveform"
            size: 30
            color: Theme.alpha(Theme.phShellDim, 0.6)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("No calls yet")
            font: Theme.displayAt(17)
            color: Theme.phShellBright
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: Theme.app(12)
            color: Theme.phShellDim
            text: callsState.needsSignIn
                  ? qsTr("Free forever. Your meetings are transcribed on this computer\nand never leave it.")
                  : qsTr("Join a meeting and Parleyhound records it automatically.\nEverything stays on this computer.")
        }
        Item {
            visible: callsState.needsSignIn
            width: 1
            height: 6
        }
        PHPrimaryButton {
            objectName: "signInToRecord"
            visible: callsState.needsSignIn
            anchors.horizontalCenter: parent.horizontalCenter
            width: 240
            title: qsTr("Sign in to start recording")
            onClicked: callsState.requestSignIn()
        }
    }

    // Nothing listed yet while the first page of team calls loads.
    PHLoadingView {
        objectName: "callsLoading"
        anchors.fill: parent
        visible: callsState.isLoadingCalls
    }

    // Nothing listed because the team calls failed to load.
    LoadFailureView {
        objectName: "callsLoadFailure"
        visible: callsState.showsLoadFailure
        anchors.centerIn: parent
        width: Math.min(parent.width - 56, 420)
        title: qsTr("Couldn't load your calls")
        message: callsState.callsLoadError
        onRetry: callsState.retryCalls()
    }

    Loader {
        id: splitLoader
        anchors.fill: parent
        active: !callsState.hasNoCalls && !callsState.showsLoadFailure && !callsState.isLoadingCalls
        sourceComponent: splitComponent
    }

    Component {
        id: splitComponent
        CallsSplit {
            viewState: callsState
            shell: root.shell
        }
    }

    component CallsSplit: SplitView {
        id: split

        // A stand-in until the screen's own state is bound (bindings inside
        // run before the one that hands it down).
        property CallsViewState viewState: CallsViewState {}
        required property AppShell shell
        readonly property alias searchField: listColumn.searchField

        orientation: Qt.Horizontal
        handle: Component {
            Rectangle {
                implicitWidth: 1
                color: Theme.phHair
            }
        }

        CallsListColumn {
            id: listColumn
            SplitView.minimumWidth: 260
            SplitView.preferredWidth: 300
            SplitView.maximumWidth: 380
            viewState: split.viewState
            shell: split.shell
        }

        Item {
            id: detailPane
            objectName: "callsDetailPane"
            SplitView.minimumWidth: 320
            SplitView.fillWidth: true

            Loader {
                anchors.fill: parent
                sourceComponent: split.viewState.detailKind === "backend" ? backendDetail
                               : split.viewState.detailKind === "local" ? storedDetail : placeholder
            }
            Component {
                id: backendDetail
                BackendCallDetailView {
                    detail: split.viewState.backendDetail
                }
            }
            // A meeting recorded here: the meeting library's detail screen.
            Component {
                id: storedDetail
                ScreenHost {
                    objectName: "storedMeetingHost"
                    placement: Placement.Detail
                    slot: "meeting"
                    screenProperties: ({ meetingId: split.viewState.detailMeetingId })
                    placeholderName: split.viewState.detailMeetingTitle
                }
            }
            Component {
                id: placeholder
                CallDetailPlaceholder {}
            }
        }
    }

    component CallsListColumn: Rectangle {
        id: column

        // A stand-in until the screen's own state is bound (bindings inside
        // run before the one that hands it down).
        property CallsViewState viewState: CallsViewState {}
        required property AppShell shell
        readonly property alias searchField: searchInput

        color: Theme.phShellSide

        Column {
            id: top
            width: parent.width

            Item {
                width: parent.width
                height: 50

                Rectangle {
                    id: searchBox
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24 - (newCall.visible ? 38 : 0) - 38
                    height: 30
                    radius: 8
                    color: Theme.phCardInner
                    border.width: 1
                    border.color: Theme.phHair

                    SymbolIcon {
                        id: glass
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "magnifyingglass"
                        size: 12
                        color: Theme.phShellDim
                    }
                    TextInput {
                        id: searchInput
                        objectName: "callsSearchField"
                        anchors.left: glass.right
                        anchors.leftMargin: 7
                        anchors.right: clear.visible ? clear.left : parent.right
                        anchors.rightMargin: 7
                        anchors.verticalCenter: parent.verticalCenter
                        font: Theme.app(12)
                        color: Theme.phShellBright
                        clip: true
                        selectByMouse: true
                        activeFocusOnTab: true
                        text: column.viewState.query
                        onTextEdited: column.viewState.query = text
                        Keys.onEscapePressed: event => {
                            column.viewState.clearQuery()
                            event.accepted = true
                        }
                        Keys.onDownPressed: list.forceActiveFocus()
                        Accessible.role: Accessible.EditableText
                        Accessible.name: qsTr("Search calls")

                        Text {
                            visible: searchInput.text.length === 0
                            text: qsTr("Search calls")
                            font: searchInput.font
                            color: Theme.phShellDim
                        }
                    }
                    PHPlainButton {
                        id: clear
                        objectName: "callsSearchClear"
                        visible: column.viewState.query.length > 0
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        accessibleName: qsTr("Clear search")
                        onClicked: column.viewState.clearQuery()
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "xmark.circle.fill"
                            size: 12
                            color: Theme.phShellDim
                        }
                    }
                }
                CallsIconButton {
                    id: newCall
                    objectName: "callsNewCall"
                    anchors.left: searchBox.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: column.shell.isSignedIn
                    symbol: "plus"
                    tip: qsTr("New call")
                    onClicked: column.shell.dashState.showNewCall = true
                }
                CallsIconButton {
                    objectName: "callsSettings"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "gearshape"
                    tip: qsTr("Meeting capture settings")
                    onClicked: column.shell.openRecorderSettings()
                }
            }

            CallsFilterBar {
                x: 12
                width: parent.width - 24
                viewState: column.viewState
            }
            Item {
                width: 1
                height: 8
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.phHairSoft
            }
        }

        ListView {
            id: list
            objectName: "callsList"
            anchors.top: top.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            spacing: 2
            activeFocusOnTab: true
            boundsBehavior: Flickable.StopAtBounds
            model: column.viewState.rows
            reuseItems: true
            // Rows are made as they come into view, never ahead of it. A row
            // made ahead is made asynchronously, and when a filter, a search
            // or a new page drops that row before it is done, the list goes
            // on waiting for it: it makes no more rows ahead and warns once
            // it empties.
            cacheBuffer: 0
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            function checkPaging() {
                if (column.viewState.hasMoreCalls && !column.viewState.isLoadingMoreCalls
                        && originY + contentHeight - contentY - height < 40)
                    column.viewState.loadMore()
            }
            // Checked a moment later, never inside the change: a load that
            // starts resizes the footer, which moves contentY again. After a
            // count change, once the rows settle (a reset emits several).
            onContentYChanged: pagingCheck.restart()
            onCountChanged: pagingCheck.restart()
            Timer {
                id: pagingCheck
                interval: 0
                onTriggered: list.checkPaging()
            }
            onHeightChanged: checkPaging()

            section.property: "section"
            section.criteria: ViewSection.FullString
            section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
            section.delegate: Component {
                Rectangle {
                    required property string section
                    width: ListView.view ? ListView.view.width : 0
                    height: 28
                    color: Theme.phShellSide
                    z: 2
                    Text {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.section.toUpperCase()
                        font: Theme.tracked(Theme.app(10), 1)
                        color: Theme.phShellLabel
                    }
                }
            }

            header: Component {
                Column {
                    width: ListView.view ? ListView.view.width : 0
                    // The team calls failed to load (a refresh, a search,
                    // a later page) while other rows still show.
                    LoadFailureView {
                        objectName: "callsLoadFailureStrip"
                        visible: column.viewState.callsLoadError.length > 0
                        width: parent.width
                        compact: true
                        leftPadding: 16
                        rightPadding: 16
                        title: qsTr("Couldn't load your team's calls")
                        message: column.viewState.callsLoadError
                        onRetry: column.viewState.retryCalls()
                    }
                    Text {
                        id: noMatch
                        objectName: "callsNoMatch"
                        width: parent.width
                        visible: text.length > 0
                        padding: 16
                        wrapMode: Text.Wrap
                        text: column.viewState.noMatchMessage
                        font: Theme.app(12)
                        color: Theme.phShellDim
                    }
                }
            }

            footer: Component {
                Item {
                    width: ListView.view ? ListView.view.width : 0
                    height: (column.viewState.isLoadingMoreCalls ? 44 : 1) + 8
                    Spinner {
                        objectName: "callsPagingSpinner"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        visible: column.viewState.isLoadingMoreCalls
                        scale: 0.7
                    }
                }
            }

            delegate: Component {
                CallsListRow {
                    width: ListView.view.width
                    viewState: column.viewState
                    onMenuRequested: (rowId, item) => rowMenu.openFor(rowId, item)
                }
            }

            Keys.onUpPressed: column.viewState.moveSelection(-1)
            Keys.onDownPressed: column.viewState.moveSelection(1)
            Keys.onDeletePressed: column.viewState.askToDelete(column.viewState.selectedRowId)
            Keys.onMenuPressed: rowMenu.openForSelected()
            Keys.onPressed: event => {
                if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                    rowMenu.openForSelected()
                    event.accepted = true
                } else if (event.key === Qt.Key_Escape && column.viewState.query.length > 0) {
                    column.viewState.clearQuery()
                    event.accepted = true
                }
            }
            Connections {
                target: column.viewState
                function onSelectionChanged() {
                    const index = column.viewState.rows ? list.indexOfSelected() : -1
                    if (index >= 0)
                        list.positionViewAtIndex(index, ListView.Contain)
                }
            }
            function indexOfSelected() {
                for (let i = 0; i < count; ++i) {
                    const item = itemAtIndex(i)
                    if (item && item.rowId === column.viewState.selectedRowId)
                        return i
                }
                return -1
            }
        }

        Menu {
            id: rowMenu
            objectName: "callsRowMenu"
            property string rowId
            property bool hasSummary

            function openFor(id, item) {
                const index = column.viewState.rows.count > 0 ? findRow(id) : -1
                if (index < 0)
                    return
                rowId = id
                hasSummary = itemHasSummary(id)
                popup(item, 40, item.height / 2)
            }
            function findRow(id) {
                for (let i = 0; i < list.count; ++i) {
                    const item = list.itemAtIndex(i)
                    if (item && item.rowId === id)
                        return i
                }
                return -1
            }
            function itemHasSummary(id) {
                const index = findRow(id)
                const item = index >= 0 ? list.itemAtIndex(index) as CallsListRow : null
                return item ? item.hasSummary : false
            }
            function openForSelected() {
                const index = findRow(column.viewState.selectedRowId)
                const item = index >= 0 ? list.itemAtIndex(index) as CallsListRow : null
                if (item && item.local)
                    openFor(item.rowId, item)
            }

            MenuItem {
                objectName: "menuCopyTranscript"
                text: qsTr("Copy transcript")
                onTriggered: column.viewState.copyTranscript(rowMenu.rowId)
            }
            MenuItem {
                objectName: "menuCopySummary"
                text: qsTr("Copy summary")
                enabled: rowMenu.hasSummary
                onTriggered: column.viewState.copySummary(rowMenu.rowId)
            }
            MenuSeparator {}
            MenuItem {
                objectName: "menuDelete"
                text: qsTr("Delete meeting…")
                onTriggered: column.viewState.askToDelete(rowMenu.rowId)
            }
        }

        // The question before a stored meeting is deleted, in the shared
        // alert: Cancel has the focus, so Return does not delete.
        AlertDialog {
            objectName: "deleteDialog"
            title: qsTr("Delete this meeting?")
            message: column.viewState.deleteMessage
            acceptText: qsTr("Delete")
            rejectText: qsTr("Cancel")
            rejectIsDefault: true
            open: column.viewState.deletePending
            onAccepted: column.viewState.confirmDelete()
            onFinished: column.viewState.cancelDelete()
        }

        // Why a meeting stayed, until the user closes it. The shared alert
        // has plain buttons: a dialog's button box shows again for a moment
        // as the Calls screen is torn down, which crashed the application
        // while the desktop's accessibility was on.
        AlertDialog {
            objectName: "deleteErrorDialog"
            title: qsTr("The meeting was not deleted")
            message: column.viewState.deleteError
            open: column.viewState.deleteError.length > 0
            onFinished: column.viewState.dismissDeleteError()
        }
    }

    component CallsIconButton: PHPlainButton {
        id: button
        property string symbol
        property string tip
        width: 30
        height: 30
        accessibleName: tip
        ToolTip.visible: containsMouse && tip.length > 0
        ToolTip.text: tip
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.fill
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: button.symbol
            size: 13
            color: Theme.phShellNav
        }
    }
}
