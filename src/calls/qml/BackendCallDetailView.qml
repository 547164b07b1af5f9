import QtQuick
import QtQuick.Controls
import Parleyhound.Calls
import Parleyhound.Design

// A backend call's detail: the header with the copy menu and its
// confirmation, then one lazy list of the sections, the transcript lines and
// their guidance cards.
Item {
    id: root

    required property BackendCallDetail detail

    objectName: "backendCallDetail"

    Component.onCompleted: if (detail) detail.load()
    onDetailChanged: if (detail) detail.load()

    CallDetailHeader {
        id: header
        width: root.width
        title: root.detail ? root.detail.headerTitle : ""
        meta: root.detail ? root.detail.headerMeta : ""
        badge: qsTr("Team")

        Text {
            objectName: "copiedConfirmation"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            text: root.detail ? root.detail.copied : ""
            opacity: text.length > 0 ? 1 : 0
            font: Theme.app(11)
            color: Theme.phShellBright
            Behavior on opacity {
                NumberAnimation {
                    duration: 150
                }
            }
        }
        PHPlainButton {
            id: copyButton
            objectName: "copyMenuButton"
            width: 28
            height: 24
            accessibleName: qsTr("Copy")
            onClicked: copyMenu.popup(copyButton, 0, copyButton.height)
            SymbolIcon {
                anchors.centerIn: parent
                name: "square.and.arrow.up"
                size: 13
                color: Theme.phShellBright
            }
        }
    }

    Menu {
        id: copyMenu
        objectName: "copyMenu"
    }
    MenuRows {
        menu: copyMenu
        model: root.detail ? root.detail.copyMenu : null
        item: Component {
            MenuItem {
                required property int index
                required property var row
                objectName: "copy:" + row.action
                text: row.text
                enabled: row.enabled
                onTriggered: root.detail.copy(row.action)
            }
        }
    }

    Rectangle {
        id: rule
        anchors.top: header.bottom
        width: root.width
        height: 1
        color: Theme.phHair
    }

    PHLoadingView {
        anchors.top: rule.bottom
        anchors.bottom: parent.bottom
        width: root.width
        visible: root.detail ? root.detail.showsLoadingView : false
        title: qsTr("Loading call…")
    }

    ListView {
        id: list
        objectName: "callDetailList"
        anchors.top: rule.bottom
        anchors.bottom: parent.bottom
        x: 16
        width: Math.min(root.width, 768) - 32
        visible: root.detail ? !root.detail.showsLoadingView : false
        clip: true
        spacing: 4
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 400
        model: root.detail ? root.detail.rows : null
        header: Item {
            width: 1
            height: 16
        }
        footer: Item {
            width: 1
            height: 16
        }
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }
        delegate: CallDetailRow {
            width: ListView.view.width
            detail: root.detail
        }

        function checkPaging() {
            if (root.detail && root.detail.hasMoreTranscripts && !root.detail.isLoadingMore
                    && count > 0 && originY + contentHeight - contentY - height < 200)
                root.detail.loadMoreTranscripts()
        }
        onContentYChanged: checkPaging()
        // A page that failed is asked for again while the end stays in view.
        Timer {
            id: pagingRetry
            interval: 1000
            onTriggered: list.checkPaging()
        }

        Connections {
            target: root.detail
            function onContentChanged() {
                pagingRetry.restart()
            }
            function onHighlightChanged() {
                const id = root.detail.highlightedGuidanceId
                if (id === undefined || id === null)
                    return
                const index = root.detail.rows.indexOfKey("guidance-" + id)
                if (index >= 0)
                    list.positionViewAtIndex(index, ListView.Center)
            }
        }
    }
}
