import QtQuick
import Parleyhound.Design
import Parleyhound.Widget
import Parleyhound.Canvas
import Parleyhound.RecorderUI
import Parleyhound.MeetingLibrary
import Parleyhound.Preview

// The guidance review board: the live-coach widget's and the recorder's small
// coloured surfaces, the call panels' interaction states and the in-call
// panels and cue views in one picture, each the real view with fixed inputs,
// to hold against the design. Every action handed to a view does nothing;
// each call panel row observes a live call of its own.
Item {
    id: board

    // The keyword the Q&A tab is asked to go to; only the Q&A row reads it.
    property var keywordNav: undefined

    width: 1580
    height: 1500

    BoardBackdrop {
        anchors.fill: parent
    }

    GuidanceBoardData {
        id: fixtures
    }

    // A column: its width, heading and rows.
    component BoardColumn: Column {
        id: boardColumn
        property string heading
        spacing: 18
        Text {
            bottomPadding: 2
            text: boardColumn.heading
            font: Theme.app(12, Font.Bold)
            color: Theme.phShellCard
        }
    }
    // A row: its caption above its content.
    component BoardRow: Column {
        id: boardRow
        property string caption
        width: parent ? parent.width : 0
        spacing: 8
        Text {
            objectName: "caption"
            width: boardRow.width
            text: boardRow.caption
            wrapMode: Text.Wrap
            font: Theme.app(10, Font.DemiBold)
            color: Theme.alpha(Theme.phShellCard, 0.8)
        }
    }
    // A panel 470 wide on a white card with rounded corners; the corners
    // are painted in the backdrop's middle colour.
    component PanelCard: Item {
        default property alias content: holder.data
        width: 470
        height: holder.childrenRect.height
        Rectangle {
            anchors.fill: parent
            color: Theme.phShellCard
        }
        Item {
            id: holder
            width: parent.width
            height: childrenRect.height
            clip: true
        }
        CornerMask {
            anchors.fill: parent
            radius: 16
            backdrop: Theme.fromHex("4A4842")
        }
    }

    Row {
        objectName: "columns"
        x: (board.width - width) / 2
        padding: 34
        spacing: 34

        BoardColumn {
            objectName: "columnA"
            width: 380
            heading: "INVERSE ON INK — every KEEP-white row"

            BoardRow {
                objectName: "rowA1"
                caption: "Onboarding / mic / audio-capture permission pills"
                Column {
                    spacing: 8
                    OnboardingPillView {}
                    MicPermissionPillView {}
                    AudioCapturePillView {}
                }
            }
            BoardRow {
                objectName: "rowA2"
                caption: "New Guidance (phAccent) · New Objection (phError) · Done (red)"
                Column {
                    spacing: 8
                    NewGuidancePillView {}
                    NewObjectionPillView {}
                    DonePillView {}
                }
            }
            BoardRow {
                objectName: "rowA3"
                caption: "Record pill (OrvoWidgetSurfaces:758 — the KEEP half of the 740/758 pair)"
                RecordPill {}
            }
            BoardRow {
                objectName: "rowA4"
                caption: "Organizer badge — white star on solid phAccent"
                OrganizerBadge {}
            }
            BoardRow {
                objectName: "rowA5"
                caption: "Status badges — white glyph on phSuccess / phShellDim"
                Row {
                    spacing: 18
                    Repeater {
                        model: ["done", "error", "hidden"]
                        OrvoShield {
                            required property string modelData
                            size: 28
                            status: modelData
                        }
                    }
                }
            }
        }

        BoardColumn {
            objectName: "columnB"
            width: 490
            heading: "HOVER · SELECTED · DISABLED · HASH"

            BoardRow {
                objectName: "rowB1"
                caption: "HOVER — attendee tooltip (white on ink chip), forced open"
                Item {
                    width: hover.width
                    height: 92
                    Row {
                        id: hover
                        anchors.bottom: parent.bottom
                        spacing: 26
                        Repeater {
                            model: fixtures.firstAttendee === undefined ? 0 : 1
                            AttendeeAvatarView {
                                objectName: "hoverAvatar"
                                attendee: fixtures.firstAttendee
                                isOrganizer: true
                                position: 1
                                totalCount: 3
                                isHovered: true
                            }
                        }
                    }
                }
            }
            BoardRow {
                objectName: "rowB2"
                caption: "HASH — avatar initials, five different names (bucket cycling)"
                Row {
                    spacing: 10
                    Repeater {
                        model: fixtures.attendees
                        AttendeeAvatarView {
                            required property var model
                            objectName: "hashAvatar" + model.position
                            attendee: model.attendee
                            isOrganizer: model.isOrganizer
                            position: model.position
                            totalCount: fixtures.attendees.count
                        }
                    }
                }
            }
            BoardRow {
                objectName: "rowB3"
                caption: "SELECTED — Q&A keyword chips, selected vs not"
                Row {
                    spacing: 7
                    KeywordChipView {
                        objectName: "chip0"
                        keyword: "forklift upgrade"
                        selected: true
                    }
                    KeywordChipView {
                        objectName: "chip1"
                        keyword: "BAA"
                    }
                    KeywordChipView {
                        objectName: "chip2"
                        keyword: "SIP trunk"
                    }
                }
            }
            BoardRow {
                objectName: "rowB4"
                caption: "SELECTED + DISABLED — Q&A tab (send button is disabled while empty)"
                PanelCard {
                    QATabView {
                        id: qaTab
                        objectName: "qaTab"
                        width: 470
                        liveCallState: qaCall.state
                        onNavigateToKeywordChanged: {
                            if (board.keywordNav !== qaTab.navigateToKeyword)
                                board.keywordNav = qaTab.navigateToKeyword;
                        }
                        Binding {
                            target: qaTab
                            property: "navigateToKeyword"
                            value: board.keywordNav
                        }
                        GuidanceFixtureCall {
                            id: qaCall
                        }
                    }
                }
            }
            BoardRow {
                objectName: "rowB5"
                caption: "CONFIRM POPUP — a website files it under an account, a name does not"
                Item {
                    width: 420
                    height: confirm.height
                    OrvoCompanyConfirmView {
                        id: confirm
                        width: 420
                        candidates: []
                        name: ""
                        onConfirmed: answer => {}
                        onSkipped: {}
                    }
                }
            }
            BoardRow {
                objectName: "rowB6"
                caption: "Toast — error and info"
                Column {
                    spacing: 8
                    WidgetToastView {
                        objectName: "errorToast"
                        message: "Couldn't start listening."
                        isError: true
                    }
                    WidgetToastView {
                        objectName: "infoToast"
                        message: "Context saved."
                        isError: false
                    }
                }
            }
            BoardRow {
                objectName: "rowB7"
                caption: "TTL progress bars — the 4pt strip that must not be white-on-white"
                Column {
                    width: parent.width
                    spacing: 10
                    Item {
                        width: 440
                        height: tip.height
                        QuickTipPanelView {
                            id: tip
                            width: 440
                            message: "Ask what happens if this slips past Q3."
                            timeout: 15
                            onDismiss: {}
                        }
                    }
                    Item {
                        width: 440
                        height: opener.height
                        CallOpenerPanelView {
                            id: opener
                            width: 440
                            message: fixtures.callOpener
                            timeout: 15
                            onDismiss: {}
                        }
                    }
                }
            }
        }

        BoardColumn {
            objectName: "columnC"
            width: 500
            heading: "PANELS — no prior screenshot coverage"

            BoardRow {
                objectName: "rowC1"
                caption: "Cue pill + detail card (expanded) · urgent pill with dismiss"
                Item {
                    width: 470
                    height: cues.height
                    Column {
                        id: cues
                        width: 470
                        spacing: 10
                        CuePillView {
                            objectName: "competitorPill"
                            width: parent.width
                            pillState: fixtures.competitorPill
                            canDismiss: false
                            onTap: {}
                        }
                        CueDetailCard {
                            objectName: "competitorCard"
                            width: parent.width
                            pillState: fixtures.competitorCard
                            canDismiss: false
                            onFeedback: up => {}
                        }
                        CuePillView {
                            objectName: "urgentPill"
                            width: parent.width
                            pillState: fixtures.roiPill
                            onTap: {}
                            onDismiss: {}
                        }
                    }
                }
            }
            BoardRow {
                objectName: "rowC2"
                caption: "Progression tab — checklist, stars, open questions, captured signals"
                PanelCard {
                    ProgressionTabView {
                        objectName: "progressionTab"
                        width: 470
                        liveCallState: progressionCall.state
                        GuidanceFixtureCall {
                            id: progressionCall
                        }
                    }
                }
            }
            BoardRow {
                objectName: "rowC3"
                caption: "Call panel — SELECTED tab underline + Canvas chip + Director card"
                PanelCard {
                    CallPanelTabView {
                        objectName: "callPanelTab"
                        width: 470
                        liveCallState: panelCall.state
                        selectedTab: "LiveAssist"
                        onToggleCanvas: {}
                        GuidanceFixtureCall {
                            id: panelCall
                        }
                    }
                }
            }
            BoardRow {
                objectName: "rowC4"
                caption: "PanelView (DC4 — converted implicitly by the container)"
                Item {
                    width: 470
                    height: 300
                    PanelView {
                        objectName: "panelView"
                        liveCallState: widgetCall.state
                        selectedTab: 0
                        transform: Scale {
                            xScale: 0.82
                            yScale: 0.82
                        }
                        GuidanceFixtureCall {
                            id: widgetCall
                        }
                    }
                }
            }
        }
    }
}
