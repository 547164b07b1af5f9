import QtQuick
import QtQuick.Controls
import Parleyhound.Brief
import Parleyhound.Dashboard
import Parleyhound.Design

// The pre-call brief of the call the dashboard selected: the meeting, the
// preparation's state (refreshing itself until ready), who is on the call,
// the prospect, the company snapshot, pain points, focus areas, the opener
// and the sources, with "Join Live Coach" below. Close or Escape leaves it.
Rectangle {
    id: root

    property AppShell shell
    readonly property CallBriefViewModel vm: briefModel
    readonly property var view: briefModel.view

    function close() {
        if (root.shell)
            root.shell.dashState.selectedBriefCallId = null;
    }

    objectName: "callBriefView"
    color: Theme.phShellContent

    CallBriefViewModel {
        id: briefModel
        objectName: "briefModel"
        session: root.shell ? root.shell.session : null
        callId: root.shell ? root.shell.dashState.selectedBriefCallId : undefined
        onCloseRequested: root.close()
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: root.close()
    }

    // Header bar.
    Item {
        id: header
        width: parent.width
        height: 13 + titleBlock.implicitHeight + 16

        Column {
            id: titleBlock
            x: 24
            y: 13
            spacing: 4
            Text {
                text: qsTr("Pre-Call Brief")
                font.family: "Newsreader"
                font.pixelSize: 20
                font.bold: true
                color: Theme.phShellBright
            }
            Text {
                text: qsTr("AI-prepared context for your upcoming meeting")
                font: Theme.app(14)
                color: Theme.phShellBody
            }
        }
        PHPlainButton {
            objectName: "closeBrief"
            x: parent.width - 24 - width
            y: 13
            width: 28
            height: 28
            focusRadius: 14
            accessibleName: qsTr("Close brief (esc)")
            onClicked: root.close()
            ToolTip.visible: containsMouse
            ToolTip.text: qsTr("Close brief (esc)")

            Rectangle {
                anchors.fill: parent
                radius: 14
                color: Theme.fill
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: "xmark"
                size: 12
                color: Theme.phShellBody
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "briefScroller"
        y: header.height
        width: parent.width
        height: parent.height - header.height - footer.height
        contentWidth: width
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Column {
            id: content
            x: 24
            width: scroller.width - 48
            spacing: 24

            // Loading and error states.
            Item {
                visible: root.vm.state === "loading"
                width: parent.width
                height: 120
                Spinner {
                    objectName: "briefSpinner"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 80
                    size: 32
                }
            }
            // A brief that failed to load, with its retry.
            LoadFailureView {
                objectName: "briefError"
                visible: root.vm.state === "error"
                topPadding: 80
                width: parent.width
                title: qsTr("Couldn't load brief")
                message: root.vm.error
                onRetry: root.vm.load()
            }

            // 1. Failed banner.
            Rectangle {
                objectName: "failedBanner"
                visible: root.view.showFailed
                width: parent.width
                height: failed.implicitHeight + 28
                radius: 12
                color: Theme.alpha(Theme.phError, 0.08)
                border.width: 1
                border.color: Theme.alpha(Theme.phError, 0.35)
                Row {
                    id: failed
                    x: 14
                    y: 14
                    spacing: 10
                    SymbolIcon {
                        name: "exclamationmark.triangle"
                        size: 18
                        color: Theme.phError
                    }
                    Column {
                        spacing: 6
                        Text {
                            objectName: "failedTitle"
                            text: root.view.failedTitle
                            font: Theme.app(13, Font.DemiBold)
                            color: Theme.phShellBright
                        }
                        Text {
                            width: content.width - 60
                            wrapMode: Text.Wrap
                            text: root.view.failedMessage
                            font: Theme.app(12)
                            color: Theme.phShellBody
                        }
                        PHPlainButton {
                            objectName: "reconnectIntegration"
                            visible: root.view.reconnect
                            width: reconnectLabel.implicitWidth + 24
                            height: reconnectLabel.implicitHeight + 12
                            accessibleName: reconnectLabel.text
                            onClicked: root.vm.reconnectIntegration(root.shell ? root.shell.dashState : null)
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: Theme.phAccent
                            }
                            Text {
                                id: reconnectLabel
                                anchors.centerIn: parent
                                text: qsTr("Reconnect Integration")
                                font: Theme.app(11, Font.DemiBold)
                                color: "white"
                            }
                        }
                    }
                }
            }

            // 2. Meeting header card.
            Rectangle {
                objectName: "meetingHeader"
                visible: root.view.hasBrief
                width: parent.width
                height: Math.max(meetingColumn.implicitHeight, joinMeeting.height) + 40
                radius: 14
                color: Theme.phShellCard
                border.width: 1
                border.color: Theme.phHair
                Column {
                    id: meetingColumn
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 40 - (joinMeeting.visible ? joinMeeting.width + 12 : 0)
                    spacing: 10
                    Text {
                        objectName: "meetingTitle"
                        width: parent.width
                        text: root.view.title ?? ""
                        font.family: "Newsreader"
                        font.pixelSize: 20
                        font.bold: true
                        color: Theme.phShellBright
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Row {
                        spacing: 14
                        Row {
                            visible: root.view.dateText !== undefined
                            spacing: 5
                            SymbolIcon {
                                name: "calendar"
                                size: 11
                                color: Theme.phShellBody
                            }
                            Text {
                                objectName: "meetingDate"
                                text: root.view.dateText ?? ""
                                font: Theme.app(11)
                                color: Theme.phShellBody
                            }
                        }
                        Row {
                            visible: root.view.timeText !== undefined
                            spacing: 5
                            SymbolIcon {
                                name: "clock"
                                size: 11
                                color: Theme.phShellBody
                            }
                            Text {
                                text: root.view.timeText ?? ""
                                font: Theme.app(11)
                                color: Theme.phShellBody
                            }
                        }
                        Rectangle {
                            objectName: "platformPill"
                            visible: root.view.platformName !== undefined
                            width: pill.implicitWidth + 16
                            height: pill.implicitHeight + 6
                            radius: 6
                            color: Theme.fill
                            Row {
                                id: pill
                                x: 8
                                y: 3
                                spacing: 5
                                Image {
                                    visible: root.view.platformLogo !== ""
                                    width: 14
                                    height: 14
                                    source: root.view.platformLogo ?? ""
                                    fillMode: Image.PreserveAspectFit
                                }
                                SymbolIcon {
                                    visible: root.view.platformLogo === ""
                                    name: "video.fill"
                                    size: 14
                                    color: Theme.phShellBright
                                }
                                Text {
                                    text: root.view.platformName ?? ""
                                    font: Theme.app(11)
                                    color: Theme.phShellBody
                                }
                            }
                        }
                    }
                }
                PHPlainButton {
                    id: joinMeeting
                    objectName: "joinMeeting"
                    visible: (root.view.joinUrl ?? "") !== ""
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: joinLabel.implicitWidth + 28
                    height: joinLabel.implicitHeight + 18
                    focusRadius: 10
                    accessibleName: qsTr("Join Meeting")
                    onClicked: root.vm.openLink(root.view.joinUrl)
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: Theme.alpha(Theme.phAccent, 0.08)
                        border.width: 1
                        border.color: Theme.alpha(Theme.phAccent, 0.5)
                    }
                    Row {
                        id: joinLabel
                        anchors.centerIn: parent
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "video.fill"
                            size: 11
                            color: Theme.phShellBright
                        }
                        Text {
                            text: qsTr("Join Meeting")
                            font: Theme.app(12, Font.DemiBold)
                            color: Theme.phShellBright
                        }
                    }
                }
            }

            // 3. Preparing banner; a preparation unmoved for long says so,
            // with its retry, as the calendar's card does.
            Rectangle {
                id: preparingBanner
                objectName: "preparingBanner"
                readonly property bool stalled: root.view.isStalled ?? false
                visible: root.view.showPreparing
                width: parent.width
                height: preparing.implicitHeight + 28
                radius: 12
                color: Theme.alpha(stalled ? Theme.phError : Theme.phAccent, 0.08)
                border.width: 1
                border.color: Theme.alpha(stalled ? Theme.phError : Theme.phAccent, 0.4)
                Row {
                    id: preparing
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Spinner {
                        visible: !preparingBanner.stalled
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                    }
                    Column {
                        spacing: 2
                        Text {
                            objectName: "statusLine"
                            text: preparingBanner.stalled ? qsTr("Prep is taking too long")
                                                               : (root.view.statusLine ?? "")
                            font: Theme.app(13, Font.DemiBold)
                            color: preparingBanner.stalled ? Theme.phError : Theme.phShellBright
                        }
                        Text {
                            visible: !preparingBanner.stalled
                            text: qsTr("This screen will refresh automatically when prep completes.")
                            font: Theme.app(11)
                            color: Theme.phShellBody
                        }
                    }
                    PHPlainButton {
                        objectName: "retryStalled"
                        visible: preparingBanner.stalled
                        anchors.verticalCenter: parent.verticalCenter
                        width: retryLabel.implicitWidth + 24
                        height: retryLabel.implicitHeight + 12
                        accessibleName: retryLabel.text
                        onClicked: root.vm.load()
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: Theme.phAccent
                        }
                        Text {
                            id: retryLabel
                            anchors.centerIn: parent
                            text: qsTr("Retry")
                            font: Theme.app(11, Font.DemiBold)
                            color: "white"
                        }
                    }
                }
            }

            // 4. Call row: who is on the call, and the prospect.
            Row {
                visible: root.view.hasBrief
                width: parent.width
                spacing: 32
                Column {
                    width: root.view.hasProspect ? (parent.width - 32) / 2 : parent.width
                    spacing: 12
                    BriefSectionLabel {
                        label: qsTr("Who's on the call?")
                    }
                    Row {
                        objectName: "attendeeRow"
                        visible: root.view.hasAttendees
                        spacing: 8
                        Repeater {
                            model: root.vm.attendees
                            delegate: BriefAttendeeAvatar {
                                required initials
                                required name
                                required email
                                required isSelf
                            }
                        }
                        Text {
                            objectName: "attendeeOverflow"
                            visible: text !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            leftPadding: 4
                            text: root.view.overflowText ?? ""
                            font: Theme.app(11)
                            color: Theme.phShellBody
                        }
                    }
                    Text {
                        visible: !root.view.hasAttendees
                        text: "-"
                        font: Theme.app(13)
                        color: Theme.phShellBody
                    }
                }
                Column {
                    visible: root.view.hasProspect
                    width: (parent.width - 32) / 2
                    spacing: 8
                    BriefSectionLabel {
                        label: qsTr("Prospect")
                    }
                    Text {
                        visible: root.view.prospectName !== undefined
                        text: root.view.prospectName ?? ""
                        font: Theme.app(18, Font.DemiBold)
                        color: Theme.phShellBright
                    }
                    Row {
                        spacing: 8
                        Text {
                            visible: root.view.accountName !== undefined
                            text: root.view.accountName ?? ""
                            font: Theme.app(12)
                            color: Theme.phShellBody
                        }
                        Rectangle {
                            visible: root.view.showSeparator
                            anchors.verticalCenter: parent.verticalCenter
                            width: 1
                            height: 12
                            color: Theme.alpha(Theme.phShellBody, 0.4)
                        }
                        PHPlainButton {
                            objectName: "prospectWebsite"
                            visible: (root.view.websiteUrl ?? "") !== ""
                            width: websiteText.implicitWidth
                            height: websiteText.implicitHeight
                            accessibleName: websiteText.text
                            onClicked: root.vm.openLink(root.view.websiteUrl)
                            Text {
                                id: websiteText
                                text: root.view.websiteLabel ?? ""
                                font: Theme.app(12)
                                color: Theme.phShellBright
                            }
                        }
                    }
                }
            }

            // 5. Company snapshot.
            Column {
                objectName: "companySnapshot"
                visible: root.view.hasOverview
                width: parent.width
                spacing: 12
                BriefSectionLabel {
                    label: qsTr("Company snapshot")
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize + 4
                    text: root.view.companyOverview ?? ""
                    font: Theme.app(13)
                    color: Theme.phShellBright
                }
            }

            // 6 and 7. Pain points and focus areas.
            Repeater {
                model: [{ title: qsTr("Pain points"), rows: root.vm.painPoints, shown: root.view.hasPainPoints },
                    { title: qsTr("Focus areas"), rows: root.vm.focusAreas, shown: root.view.hasFocusAreas }]
                delegate: Column {
                    id: bullets
                    required property var modelData
                    visible: modelData.shown
                    width: content.width
                    spacing: 12
                    BriefSectionLabel {
                        label: bullets.modelData.title
                    }
                    Column {
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: bullets.modelData.rows
                            delegate: BriefBulletRow {
                                required lead
                                required hasLead
                                required rest
                                width: content.width
                            }
                        }
                    }
                }
            }

            // 8. Suggested opener.
            Column {
                objectName: "openerSection"
                visible: root.view.hasOpenerSection
                width: parent.width
                spacing: 12
                BriefSectionLabel {
                    label: qsTr("Suggested opener")
                }
                Rectangle {
                    visible: root.view.showOpenerCard
                    width: parent.width
                    height: Math.max(openerText.implicitHeight, copyButton.height) + 24
                    radius: 10
                    color: Theme.alpha(Theme.phAccent, 0.08)
                    Text {
                        id: openerText
                        x: 12
                        y: 12
                        width: parent.width - 24 - copyButton.width - 10
                        wrapMode: Text.Wrap
                        text: root.view.opener ?? ""
                        font: Theme.app(13)
                        color: Theme.phShellBright
                    }
                    PHPlainButton {
                        id: copyButton
                        objectName: "copyOpener"
                        x: parent.width - 12 - width
                        y: 12
                        width: 28
                        height: 28
                        focusRadius: 6
                        accessibleName: qsTr("Copy opener")
                        onClicked: root.vm.copyOpener()
                        ToolTip.visible: containsMouse
                        ToolTip.text: qsTr("Copy opener")
                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: Theme.fill
                        }
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "doc.on.doc"
                            size: 12
                            color: Theme.phShellBody
                        }
                    }
                }
                Column {
                    visible: root.view.hasQuestions
                    width: parent.width
                    spacing: 6
                    Text {
                        text: qsTr("Discovery questions")
                        font: Theme.app(11, Font.DemiBold)
                        color: Theme.phShellBody
                    }
                    Repeater {
                        model: root.vm.questions
                        delegate: Row {
                            id: question
                            required property string text
                            spacing: 8
                            Rectangle {
                                y: 6
                                width: 4
                                height: 4
                                radius: 2
                                color: Theme.phShellBright
                            }
                            Text {
                                width: content.width - 12
                                wrapMode: Text.Wrap
                                text: question.text
                                font: Theme.app(12)
                                color: Theme.phShellBright
                            }
                        }
                    }
                }
            }

            // 9. Sources.
            Column {
                objectName: "sourcesSection"
                visible: root.view.hasSources
                width: parent.width
                spacing: 12
                BriefSectionLabel {
                    label: qsTr("Sources")
                }
                Column {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: root.vm.sources
                        delegate: SourceCard {
                            required title
                            required symbol
                            required lines
                            width: content.width
                        }
                    }
                }
            }
        }
    }

    // Footer bar: "Join Live Coach", enabled once the brief is ready; when
    // the live coach refuses, the reason shows beside it and the brief stays.
    Rectangle {
        id: footer
        y: parent.height - height
        width: parent.width
        height: joinCoach.height + 32
        color: Theme.phShellContent

        Text {
            objectName: "joinError"
            visible: text !== ""
            anchors.right: joinCoach.left
            anchors.rightMargin: 16
            anchors.left: parent.left
            anchors.leftMargin: 28
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            text: root.vm.joinError
            font: Theme.app(12)
            color: Theme.phError
        }
        PHPlainButton {
            id: joinCoach
            objectName: "joinLiveCoach"
            x: parent.width - 28 - width
            y: 16
            width: coachLabel.implicitWidth + 44
            height: coachLabel.implicitHeight + 22
            focusRadius: 10
            enabled: root.view.isReady === true
            accessibleName: coachLabel.text
            onClicked: root.vm.joinLiveCoach()
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: root.view.isReady ? Theme.phAccent : Theme.alpha(Theme.phAccent, 0.4)
            }
            Text {
                id: coachLabel
                anchors.centerIn: parent
                text: qsTr("Join Live Coach")
                font: Theme.app(13, Font.DemiBold)
                color: "white"
            }
        }
    }
}
