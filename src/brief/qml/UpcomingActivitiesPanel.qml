import QtQuick
import QtQuick.Controls
import Parleyhound.Brief
import Parleyhound.Dashboard
import Parleyhound.Design

// "At a glance", beside Ask: today's date, the readiness nudge and the
// meetings of today and tomorrow with their cards; or loading, connect a
// calendar, an error (a calendar connection that could not be checked is
// one) or nothing waiting. The calendar picker covers the
// window while it is open.
Rectangle {
    id: root

    property AppShell shell
    readonly property HomePanelModel panel: panelModel
    // The height of the last meeting card made: a card's row away from the
    // part of the timeline on screen holds it instead of its card.
    property real cardHeight: 80

    objectName: "upcomingActivitiesPanel"
    color: Theme.phShellCard

    HomePanelModel {
        id: panelModel
        objectName: "homePanelModel"
        shell: root.shell
    }
    onVisibleChanged: {
        if (visible)
            panelModel.appeared();
    }

    Rectangle {
        width: 1
        height: parent.height
        color: Theme.phHair
        z: 2
    }

    Column {
        id: header
        x: 16
        width: parent.width - 32
        topPadding: 18
        bottomPadding: 14
        Text {
            width: parent.width
            bottomPadding: 10
            text: qsTr("At a glance")
            font: Theme.app(11)
            color: Theme.phShellLabel
        }
        Text {
            objectName: "panelDate"
            text: root.panel.dateText
            font.family: "Newsreader"
            font.pixelSize: 19
            font.weight: Font.Medium
            font.letterSpacing: -0.2
            color: Theme.phShellBright
        }
        // A calendar still being read is no failure: said in the quiet
        // colour. What could not be read keeps the warning's.
        Text {
            objectName: "panelCalendarReadingNotice"
            visible: text !== ""
            width: parent.width
            topPadding: 8
            wrapMode: Text.Wrap
            text: root.panel.calendarReadingNotice
            font: Theme.app(11)
            color: Theme.phShellLabel
        }
        Text {
            objectName: "panelCalendarNotice"
            visible: text !== ""
            width: parent.width
            topPadding: 8
            wrapMode: Text.Wrap
            text: root.panel.calendarNotice
            font: Theme.app(11)
            color: Theme.phWarningText
        }
    }

    Item {
        id: body
        y: header.height
        width: parent.width
        height: parent.height - header.height

        // Loading: three placeholder rows.
        Column {
            objectName: "panelLoading"
            visible: root.panel.state === "loading"
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
            Repeater {
                model: 3
                delegate: Column {
                    width: parent.width
                    spacing: 8
                    Row {
                        spacing: 6
                        SkeletonCircle {
                            size: 7
                            tint: Theme.phAccent
                        }
                        SkeletonBox {
                            fixedWidth: 100
                            implicitHeight: 10
                            tint: Theme.phAccent
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 66
                        radius: 12
                        color: Theme.phShellCard
                        Row {
                            x: 14
                            y: 14
                            spacing: 12
                            SkeletonCircle {
                                size: 38
                                tint: Theme.phAccent
                            }
                            Column {
                                spacing: 6
                                SkeletonBox {
                                    fixedWidth: body.width - 32 - 28 - 50
                                    implicitHeight: 13
                                    tint: Theme.phAccent
                                }
                                SkeletonBox {
                                    fixedWidth: 80
                                    implicitHeight: 10
                                    tint: Theme.phAccent
                                }
                            }
                        }
                    }
                }
            }
        }

        // The timeline.
        Flickable {
            id: timeline
            objectName: "panelTimeline"
            visible: root.panel.state === "timeline"
            anchors.fill: parent
            contentWidth: width
            contentHeight: list.implicitHeight + 16
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: list
                x: 16
                width: timeline.width - 32
                spacing: 10

                SharpenPanel {
                    width: parent.width
                    model: root.panel.sharpen
                }
                Repeater {
                    model: root.panel.sections
                    delegate: GlanceSection {
                        id: section
                        required title
                        required property RowsModel cards
                        required property int index
                        width: list.width
                        Repeater {
                            model: section.cards
                            // A card is made while it is near the part of the
                            // timeline on screen; further away its row keeps
                            // the height of the last card made, so a busy day
                            // costs the cards that show, not the day's size.
                            delegate: Column {
                                id: row
                                required property string key
                                required property string timeText
                                required property string title
                                required property string initials
                                required property string platformLabel
                                required property string platformLogo
                                required property bool isNow
                                required property string column
                                required property string prepError
                                required property int index
                                // Rows are all at the top until their columns
                                // lay them out: none is near before that.
                                readonly property bool placed: (y > 0 || index === 0)
                                    && (section.y > 0 || section.index === 0)
                                readonly property real placeY: section.y + (parent ? parent.y : 0) + y
                                readonly property bool near: placed
                                    && placeY + height >= timeline.contentY - timeline.height
                                    && placeY <= timeline.contentY + 2 * timeline.height
                                width: list.width - 20
                                spacing: 5
                                Text {
                                    text: row.timeText
                                    font: Theme.appDigits(10)
                                    color: Theme.phShellDim
                                }
                                Loader {
                                    width: parent.width
                                    height: status === Loader.Ready ? implicitHeight : root.cardHeight
                                    active: row.near
                                    onLoaded: root.cardHeight = implicitHeight
                                    sourceComponent: TimelineEventCard {
                                        objectName: "card:" + row.key
                                        eventId: row.key
                                        title: row.title
                                        initials: row.initials
                                        platformLabel: row.platformLabel
                                        platformLogo: row.platformLogo
                                        isNow: row.isNow
                                        column: row.column
                                        prepError: row.prepError
                                        onPrepare: root.panel.prepare(row.key)
                                        onRetry: root.panel.retry(row.key)
                                        onStartCall: root.panel.startCall(row.key)
                                        onViewBrief: root.panel.viewBrief(row.key)
                                        onOpenCoach: root.panel.openCoach()
                                        onReconnect: root.panel.reconnect()
                                    }
                                }
                            }
                        }
                    }
                }
                // No calendar counts as connected: connect one, reconnect
                // the one whose meetings still show, or check again when
                // the connection could not be checked.
                PHPlainButton {
                    objectName: "connectCalendarRow"
                    visible: !root.panel.isCalendarConnected
                    width: parent.width
                    height: connectRow.implicitHeight + 20
                    focusRadius: 10
                    accessibleName: connectText.text
                    onClicked: root.panel.actOnCalendarLink()
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: Theme.fill
                    }
                    Row {
                        id: connectRow
                        x: 12
                        y: 10
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: root.panel.calendarLink === "unknown" ? "exclamationmark.triangle" : "link"
                            size: 10
                            color: root.panel.calendarLink === "connect" ? Theme.phShellBright : Theme.phError
                        }
                        Text {
                            id: connectText
                            width: list.width - 40
                            wrapMode: Text.Wrap
                            text: root.panel.calendarLinkText
                            font: Theme.app(11, Font.Medium)
                            color: Theme.phShellBright
                        }
                    }
                }
            }
        }

        // Connect prompt.
        Column {
            objectName: "panelConnect"
            visible: root.panel.state === "connect"
            anchors.centerIn: parent
            width: parent.width
            spacing: 20
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                CalendarLogoView {
                    provider: "google"
                    size: 56
                }
                CalendarLogoView {
                    provider: "outlook"
                    size: 56
                }
            }
            Column {
                width: parent.width
                spacing: 6
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Connect Your Calendar")
                    font: Theme.app(14, Font.DemiBold)
                    color: Theme.phShellBright
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Connect Google Calendar or Outlook to see\nyour upcoming meetings here.")
                    font: Theme.app(11)
                    color: Theme.phShellChevron
                }
            }
            PHPlainButton {
                objectName: "connectCalendar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: connectLabel.implicitWidth + 40
                height: connectLabel.implicitHeight + 20
                accessibleName: qsTr("Connect Calendar")
                onClicked: root.panel.presentProviderPicker()
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Theme.phAccent
                }
                Row {
                    id: connectLabel
                    anchors.centerIn: parent
                    spacing: 6
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "link"
                        size: 11
                        color: "white"
                    }
                    Text {
                        text: qsTr("Connect Calendar")
                        font: Theme.app(12, Font.DemiBold)
                        color: "white"
                    }
                }
            }
        }

        // Error.
        Column {
            objectName: "panelError"
            visible: root.panel.state === "error"
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 8
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Could not load your calendar")
                font: Theme.app(13, Font.DemiBold)
                color: Theme.phShellBright
            }
            Text {
                objectName: "panelErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                text: root.panel.errorText
                font: Theme.app(11)
                color: Theme.phShellDim
            }
            PHPlainButton {
                objectName: "tryAgain"
                anchors.horizontalCenter: parent.horizontalCenter
                width: tryText.implicitWidth
                height: tryText.implicitHeight
                accessibleName: tryText.text
                onClicked: root.panel.reloadEvents()
                Text {
                    id: tryText
                    text: qsTr("Try again")
                    font: Theme.app(11, Font.DemiBold)
                    color: Theme.phShellBright
                }
            }
        }

        // Nothing waiting.
        Column {
            objectName: "panelEmpty"
            visible: root.panel.state === "empty"
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 6
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Nothing waiting")
                font: Theme.app(13, Font.DemiBold)
                color: Theme.phShellBright
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("No meetings in the next two days.")
                font: Theme.app(11)
                color: Theme.phShellDim
            }
        }
    }

    // The calendar picker, over the whole window.
    Popup {
        id: picker
        objectName: "providerPicker"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        padding: 0
        modal: true
        // Focus, so that Escape reaches it.
        focus: true
        visible: root.panel.showProviderPicker && root.visible
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: root.panel.dismissProviderPicker()
        Overlay.modal: Rectangle {
            color: Theme.alpha("black", 0.5)
        }
        enter: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 150
                easing.type: Easing.OutQuad
            }
        }
        exit: Transition {
            NumberAnimation {
                property: "opacity"
                to: 0
                duration: 150
                easing.type: Easing.OutQuad
            }
        }
        background: Rectangle {
            radius: 16
            color: Theme.phShellCard
        }
        Column {
            padding: 32
            topPadding: 28
            bottomPadding: 28
            spacing: 16
            Column {
                spacing: 4
                Text {
                    text: qsTr("Connect Calendar")
                    font.family: "Newsreader"
                    font.pixelSize: 20
                    font.bold: true
                    color: Theme.phShellBright
                }
                Text {
                    text: qsTr("Select which calendar to connect")
                    font: Theme.app(14)
                    color: Theme.phShellDim
                }
            }
            Repeater {
                model: [{ key: "google", name: qsTr("Google Calendar") }, { key: "outlook", name: qsTr("Outlook Calendar") }]
                delegate: PHPlainButton {
                    id: provider
                    required property var modelData
                    objectName: "provider:" + modelData.key
                    width: 420 - 64
                    height: 68
                    focusRadius: 12
                    accessibleName: modelData.name
                    onClicked: root.panel.connectCalendar(modelData.key)
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: Theme.alpha(Theme.phShellContent, 0.8)
                        border.width: 1
                        border.color: Theme.phHair
                    }
                    Row {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        CalendarLogoView {
                            anchors.verticalCenter: parent.verticalCenter
                            provider: provider.modelData.key
                            size: 40
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: provider.modelData.name
                            font: Theme.app(13, Font.DemiBold)
                            color: Theme.phShellBright
                        }
                    }
                    SymbolIcon {
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.right"
                        size: 12
                        color: Theme.phShellDim
                    }
                }
            }
            PHPlainButton {
                objectName: "pickerCancel"
                anchors.right: parent.right
                anchors.rightMargin: 32
                width: cancelText.implicitWidth
                height: cancelText.implicitHeight
                accessibleName: cancelText.text
                onClicked: root.panel.dismissProviderPicker()
                Text {
                    id: cancelText
                    text: qsTr("Cancel")
                    font: Theme.app(16)
                    color: Theme.phShellDim
                }
            }
        }
    }
}
