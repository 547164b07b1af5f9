import QtQuick
import QtQuick.Controls
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Shell
import Parleyhound.WorkMemoryUI

// The "Work memory" pane of the settings: the switch that lets Parleyhound
// read the window the user works in, what capture is doing now and how much
// it keeps, the pause, the most recent captures (each opens to its text and
// can be deleted), the reads that were refused, and the deletion of a range
// after its confirmation. Store scans and deletions run off the GUI thread;
// meanwhile a spinner shows beside "What was captured".
Rectangle {
    id: root

    property AppShell shell

    function goBack() {
        if (root.shell && root.shell.dashState.settingsPage !== "")
            root.shell.dashState.settingsPage = "";
    }

    objectName: "workMemoryPane"
    color: Theme.phShellContent

    // Read again every time the pane comes on screen: made, shown again, or
    // its window brought back; what was captured meanwhile is listed.
    Component.onCompleted: pane.appear()
    onVisibleChanged: {
        if (root.visible)
            pane.appear();
    }

    Connections {
        target: root.Window.window
        function onVisibleChanged() {
            if (root.Window.window.visible && root.visible)
                pane.appear();
        }
        function onActiveChanged() {
            if (root.Window.window.active && root.visible)
                pane.appear();
        }
    }

    WorkMemoryStatus {
        id: status
        objectName: "workMemoryStatus"
    }

    WorkMemoryPane {
        id: pane
        objectName: "workMemoryPaneModel"
    }

    // A pill button of the pause row.
    component PillButton: PHPlainButton {
        id: pill

        property string title

        width: pillLabel.implicitWidth + 20
        height: pillLabel.implicitHeight + 12
        accessibleName: title

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Theme.phHair
        }
        Text {
            id: pillLabel
            anchors.centerIn: parent
            text: pill.title
            font: Theme.app(12, Font.Medium)
            color: Theme.phShellBright
        }
    }

    // A range button of the Delete section: it only asks for the confirmation.
    component RangeButton: PHPlainButton {
        id: range

        property string key
        property string title
        property color titleColor: Theme.phShellBright

        objectName: "delete:" + key
        width: rangeLabel.implicitWidth + 24
        height: rangeLabel.implicitHeight + 14
        accessibleName: title

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.phShellCard
            border.width: 1
            border.color: Theme.phHair
        }
        Text {
            id: rangeLabel
            anchors.centerIn: parent
            text: range.title
            font: Theme.app(12, Font.Medium)
            color: range.titleColor
            opacity: range.enabled ? 1 : 0.5
        }
    }

    ShellScreenIn {
        anchors.fill: parent
        value: 0

        Flickable {
            id: scroller
            objectName: "workMemoryScroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: page.height + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {
                visible: scroller.contentHeight > scroller.height
                policy: ScrollBar.AlwaysOn
            }

            Column {
                id: page
                x: 24
                y: 20
                width: Math.max(0, Math.min(660, scroller.width - 48))
                spacing: 22

                Column {
                    width: parent.width
                    spacing: 4

                    PHPlainButton {
                        objectName: "backToSettings"
                        width: backLabel.implicitWidth
                        height: backLabel.implicitHeight + 6
                        accessibleName: qsTr("Settings")
                        onClicked: root.goBack()

                        Row {
                            id: backLabel
                            spacing: 5

                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron.left"
                                size: 11
                                color: Theme.phShellBody
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Settings")
                                font: Theme.app(13)
                                color: Theme.phShellBody
                            }
                        }
                    }
                    ShellScreenHeader {
                        width: parent.width
                        title: qsTr("Work memory")
                        subtitle: qsTr("What Parleyhound has read from your screen, and how to remove it.")
                    }
                }

                // ---- Capture
                PHSection {
                    width: parent.width
                    title: qsTr("Capture")
                    icon: "eye"

                    ShellCard {
                        objectName: "captureCard"
                        width: parent.width
                        flush: true
                        backdrop: root.color

                        WorkMemoryToggleRow {
                            objectName: "captureToggle"
                            width: parent.width
                            title: qsTr("Read the window I am working in")
                            caption: qsTr("Reads the text of the window you have in front of you, so you can ask about it later. Never a screenshot, never a background window, and never a password manager, a banking or health site, or Parleyhound itself.")
                            isOn: status.captureEnabled
                            onToggled: on => status.captureEnabled = on
                        }

                        // The statistics and the pause row slide in and out with the switch.
                        Item {
                            id: captureDetails
                            // 0 hidden, 1 shown; only a change slides.
                            property real reveal: status.captureEnabled ? 1 : 0

                            objectName: "captureDetails"
                            width: parent.width
                            height: Math.round(detailsColumn.implicitHeight * reveal)
                            opacity: reveal
                            visible: reveal > 0
                            clip: true

                            Behavior on reveal {
                                NumberAnimation {
                                    duration: 160
                                    easing.type: Easing.InOutQuad
                                }
                            }

                            Column {
                                id: detailsColumn
                                width: parent.width

                                ShellHairline {
                                    width: parent.width
                                    inset: 18
                                }
                                Column {
                                    objectName: "statisticsBlock"
                                    x: 18
                                    width: parent.width - 36
                                    topPadding: 14
                                    bottomPadding: 14
                                    spacing: 10

                                    StatusRow {
                                        objectName: "rightNowRow"
                                        width: parent.width
                                        label: qsTr("Right now")
                                        value: status.statusText
                                    }
                                    StatusRow {
                                        objectName: "capturedRow"
                                        width: parent.width
                                        label: qsTr("Captured this session")
                                        value: status.capturedThisSession.toString()
                                    }
                                    StatusRow {
                                        objectName: "refusedRow"
                                        width: parent.width
                                        label: qsTr("Not captured this session")
                                        value: status.refusedThisSession.toString()
                                    }
                                    StatusRow {
                                        objectName: "keptRow"
                                        width: parent.width
                                        label: qsTr("Kept on this computer")
                                        value: pane.keptText
                                    }
                                    StatusRow {
                                        objectName: "indexRow"
                                        width: parent.width
                                        visible: pane.hasIndex
                                        label: qsTr("Search index")
                                        value: pane.indexText
                                    }
                                }
                                ShellHairline {
                                    width: parent.width
                                    inset: 18
                                }

                                // Without the permission: what is missing and the way to it.
                                Item {
                                    objectName: "permissionBlock"
                                    width: parent.width
                                    visible: status.needsPermission
                                    height: visible ? permissionContent.implicitHeight + 28 : 0

                                    Column {
                                        id: permissionContent
                                        x: 18
                                        y: 14
                                        width: parent.width - 36 - openSettingsButton.width - 12
                                        spacing: 3

                                        Text {
                                            width: parent.width
                                            text: qsTr("Parleyhound cannot read your screen yet")
                                            font: Theme.app(13, Font.Medium)
                                            color: Theme.phShellBright
                                            wrapMode: Text.Wrap
                                        }
                                        Text {
                                            width: parent.width
                                            text: qsTr("Work memory needs Accessibility permission. Until it is granted, capture is on but nothing is being read or stored.")
                                            font: Theme.app(12)
                                            color: Theme.phShellLabel
                                            wrapMode: Text.Wrap
                                        }
                                        Text {
                                            objectName: "openSettingsExplained"
                                            width: parent.width
                                            topPadding: 4
                                            text: qsTr("Open settings turns on your desktop's accessibility, as a screen reader does, so that applications share the text of their windows.")
                                            font: Theme.app(12)
                                            color: Theme.phShellLabel
                                            wrapMode: Text.Wrap
                                        }
                                        Text {
                                            objectName: "grantError"
                                            width: parent.width
                                            visible: status.grantError !== ""
                                            topPadding: 4
                                            text: status.grantError
                                            font: Theme.app(12)
                                            color: Theme.phError
                                            wrapMode: Text.Wrap
                                        }
                                    }
                                    PHPlainButton {
                                        id: openSettingsButton
                                        objectName: "openAccessibilitySettings"
                                        anchors.right: parent.right
                                        anchors.rightMargin: 18
                                        y: 14
                                        width: openSettingsLabel.implicitWidth
                                        height: openSettingsLabel.implicitHeight + 4
                                        enabled: !status.isGranting
                                        accessibleName: qsTr("Open settings")
                                        onClicked: status.grantAccessibility()

                                        Text {
                                            id: openSettingsLabel
                                            y: 2
                                            text: qsTr("Open settings")
                                            font: Theme.app(12, Font.Medium)
                                            color: Theme.phShellBright
                                            opacity: parent.enabled ? 1 : 0.5
                                        }
                                    }
                                }

                                // The pause row.
                                Row {
                                    objectName: "pauseRow"
                                    x: 18
                                    visible: !status.needsPermission
                                    topPadding: 12
                                    bottomPadding: 12
                                    spacing: 10

                                    PillButton {
                                        objectName: "pause:fiveMinutes"
                                        visible: !status.isPaused
                                        title: qsTr("Pause for 5 minutes")
                                        onClicked: status.pause(0)
                                    }
                                    PillButton {
                                        objectName: "pause:oneHour"
                                        visible: !status.isPaused
                                        title: qsTr("Pause for 1 hour")
                                        onClicked: status.pause(1)
                                    }
                                    PillButton {
                                        objectName: "pause:untilRelaunch"
                                        visible: !status.isPaused
                                        title: qsTr("Pause until I quit")
                                        onClicked: status.pause(2)
                                    }
                                    PillButton {
                                        objectName: "resumeReading"
                                        visible: status.isPaused
                                        title: qsTr("Resume reading")
                                        onClicked: status.resume()
                                    }
                                }
                            }
                        }
                    }
                }

                // ---- What was captured
                PHSection {
                    width: parent.width
                    title: qsTr("What was captured")
                    icon: "doc.text"

                    ShellCard {
                        objectName: "capturesCard"
                        width: parent.width
                        flush: pane.captures.count > 0
                        backdrop: root.color

                        Text {
                            objectName: "capturesEmpty"
                            width: parent.width
                            visible: pane.captures.count === 0
                            text: status.captureEnabled ? qsTr("Nothing captured yet. Work in another window for a moment and come back.") : qsTr("Capture is off, so nothing has been read from your screen.")
                            font: Theme.app(12)
                            color: Theme.phShellBody
                            wrapMode: Text.Wrap
                        }

                        Repeater {
                            objectName: "captureList"
                            model: pane.captures

                            delegate: Column {
                                id: captureDelegate

                                required property int index
                                required property string recordId
                                required property string title
                                required property string appName
                                required property string characters
                                required property string domain
                                required property string captureText
                                required property var redactions
                                required property string time
                                required property string capturedOn
                                required property bool expanded

                                objectName: "capture:" + recordId
                                width: parent ? parent.width : 0

                                ShellHairline {
                                    width: parent.width
                                    inset: 18
                                    visible: captureDelegate.index > 0
                                }
                                CaptureRow {
                                    width: parent.width
                                    title: captureDelegate.title
                                    appName: captureDelegate.appName
                                    characters: captureDelegate.characters
                                    domain: captureDelegate.domain
                                    captureText: captureDelegate.captureText
                                    redactions: captureDelegate.redactions
                                    time: captureDelegate.time
                                    capturedOn: captureDelegate.capturedOn
                                    isExpanded: captureDelegate.expanded
                                    onToggle: pane.toggleExpanded(captureDelegate.recordId)
                                    onDeleteRequested: pane.deleteCapture(captureDelegate.recordId)
                                }
                            }
                        }

                        Column {
                            objectName: "capturesFooter"
                            width: parent.width
                            visible: pane.captures.count > 0 && pane.showsFooter

                            ShellHairline {
                                width: parent.width
                                inset: 18
                            }
                            Text {
                                objectName: "capturesFooterText"
                                x: 18
                                width: parent.width - 36
                                topPadding: 12
                                bottomPadding: 12
                                text: pane.footerText
                                font: Theme.app(11)
                                color: Theme.phShellMuted
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }

                // ---- What was not captured
                PHSection {
                    objectName: "refusedSection"
                    width: parent.width
                    visible: pane.refusals.count > 0
                    title: qsTr("What was not captured")
                    icon: "hand.raised"

                    ShellCard {
                        width: parent.width
                        flush: true
                        backdrop: root.color

                        Repeater {
                            objectName: "refusalList"
                            model: pane.refusals

                            delegate: Column {
                                id: refusalDelegate

                                required property int index
                                required property string appName
                                required property string explanation
                                required property string time

                                objectName: "refusal"
                                width: parent ? parent.width : 0

                                ShellHairline {
                                    width: parent.width
                                    inset: 18
                                    visible: refusalDelegate.index > 0
                                }
                                Item {
                                    width: parent.width
                                    height: refusalText.implicitHeight + 24

                                    Column {
                                        id: refusalText
                                        x: 18
                                        y: 12
                                        width: parent.width - 36 - refusalTime.implicitWidth - 8
                                        spacing: 3

                                        Text {
                                            width: parent.width
                                            text: refusalDelegate.appName
                                            font: Theme.app(13, Font.Medium)
                                            color: Theme.phShellBright
                                            elide: Text.ElideRight
                                        }
                                        Text {
                                            objectName: "refusalExplanation"
                                            width: parent.width
                                            text: refusalDelegate.explanation
                                            font: Theme.app(12)
                                            color: Theme.phShellLabel
                                            wrapMode: Text.Wrap
                                        }
                                    }
                                    Text {
                                        id: refusalTime
                                        anchors.right: parent.right
                                        anchors.rightMargin: 18
                                        y: 12
                                        text: refusalDelegate.time
                                        font: Theme.app(11)
                                        color: Theme.phShellMuted
                                    }
                                }
                            }
                        }
                    }
                }

                // ---- Delete
                PHSection {
                    width: parent.width
                    title: qsTr("Delete")
                    icon: "trash"

                    ShellCard {
                        objectName: "deleteCard"
                        width: parent.width
                        backdrop: root.color

                        Column {
                            width: parent.width
                            spacing: 10

                            Row {
                                spacing: 10

                                RangeButton {
                                    key: "hour"
                                    enabled: !pane.busy
                                    onClicked: pane.askDelete(key)
                                    title: qsTr("Last hour")
                                }
                                RangeButton {
                                    key: "day"
                                    enabled: !pane.busy
                                    onClicked: pane.askDelete(key)
                                    title: qsTr("Last day")
                                }
                                RangeButton {
                                    key: "everything"
                                    enabled: !pane.busy
                                    onClicked: pane.askDelete(key)
                                    title: qsTr("Everything")
                                    titleColor: Theme.phError
                                }
                                Spinner {
                                    objectName: "workMemoryBusy"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: pane.busy
                                    size: 14
                                    color: Theme.phShellBright
                                }
                            }
                            Text {
                                objectName: "workMemoryError"
                                width: parent.width
                                visible: pane.error !== ""
                                text: pane.error
                                font: Theme.app(12)
                                color: Theme.phError
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }

                // ---- Retention note
                ShellCard {
                    objectName: "retentionNote"
                    width: parent.width
                    backdrop: root.color

                    Text {
                        width: parent.width
                        text: qsTr("Captures are kept on this computer for 30 days and then removed automatically. Turning capture off stops new captures. It does not delete what is already here, which is what the buttons above are for.")
                        font: Theme.app(12)
                        color: Theme.phShellBody
                        lineHeightMode: Text.FixedHeight
                        lineHeight: retentionMetrics.height + 3
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    FontMetrics {
        id: retentionMetrics
        font: Theme.app(12)
    }

    AlertDialog {
        objectName: "deleteConfirm"
        title: pane.confirmTitle
        message: qsTr("Captures are deleted from this computer. This cannot be undone.")
        acceptText: qsTr("Delete")
        rejectText: qsTr("Cancel")
        open: pane.pendingDelete !== ""
        onAccepted: pane.confirmDelete()
        onFinished: pane.cancelDelete()
    }
}
