import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// The design system's gallery: every shared component in the states its
// callers meet. `board` picks the board shown; tst_gallery renders each one
// to a PNG file. Later screens look here for examples of use.
Rectangle {
    id: gallery

    property string board: "theme"
    readonly property var boards: ["theme", "forms", "auth", "shell", "controls", "small", "player", "charts", "table", "logo"]
    readonly property Item current: loader.item

    width: 1200
    height: loader.item ? loader.item.height : 100
    color: Theme.page

    Loader {
        id: loader
        width: parent.width
        sourceComponent: {
            switch (gallery.board) {
            case "theme": return themeBoard;
            case "forms": return formsBoard;
            case "auth": return authBoard;
            case "shell": return shellBoard;
            case "controls": return controlsBoard;
            case "small": return smallBoard;
            case "player": return playerBoard;
            case "charts": return chartsBoard;
            case "table": return tableBoard;
            case "logo": return logoBoard;
            }
            return null;
        }
    }

    Component {
        id: themeBoard

        Board {
            title: "Theme"
            subtitle: "Palette tokens, the two families and the symbols, all from the design tables."

            Cell {
                name: "theme/palette"
                caption: "PALETTE"
                contentWidth: 1136

                Grid {
                    columns: 7
                    spacing: 12

                    Repeater {
                        model: ["page", "card", "rail", "input", "fill", "line", "ink", "inkSecondary", "inkTertiary", "inkDisabled", "agreed", "alert", "warning", "inkHover", "fillHover", "inkTertiaryText", "agreedText", "warningText", "inkInverse"]

                        Column {
                            required property string modelData
                            spacing: 6

                            Rectangle {
                                width: 150
                                height: 44
                                radius: 8
                                color: Theme[parent.modelData]
                                border.width: 1
                                border.color: Theme.line
                            }
                            Text {
                                text: parent.modelData
                                font: Theme.app(12)
                                color: Theme.ink
                            }
                            Text {
                                text: String(Theme[parent.modelData]).toUpperCase()
                                font: Theme.appDigits(10)
                                color: Theme.inkTertiaryText
                            }
                        }
                    }
                }
            }

            Cell {
                name: "theme/type"
                caption: "TYPE"
                contentWidth: 540

                Column {
                    spacing: 10
                    Text { text: "Display — Newsreader medium 22"; font: Theme.display; color: Theme.ink }
                    Text { text: "Onboarding title at 30"; font: Theme.displayAt(30); color: Theme.ink }
                    Text { text: "appInput 16 — the text typed in fields"; font: Theme.appInput; color: Theme.ink }
                    Text { text: "appButton 16 — Continue"; font: Theme.appButton; color: Theme.ink }
                    Text { text: "appLabel 14 — Work e-mail"; font: Theme.appLabel; color: Theme.inkSecondary }
                    Text { text: "appCaption 13 — small print and footers"; font: Theme.appCaption; color: Theme.inkTertiaryText }
                    Text { text: "Semibold picks the bold face"; font: Theme.app(16, Font.DemiBold); color: Theme.ink }
                    Text { text: "“Italic, for quotations.”"; font: Theme.appItalic(16); color: Theme.ink }
                    TabularText { text: "Figures 0123456789 · 1:02:05"; font: Theme.appDigits(16); color: Theme.ink }
                }
            }

            Cell {
                name: "theme/symbols"
                caption: "SYMBOLS"
                contentWidth: 560

                Grid {
                    columns: 10
                    spacing: 14

                    Repeater {
                        model: ["chevron.down", "chevron.right", "chevron.left", "chevron.up", "play.fill", "pause.fill", "stop.fill", "gobackward.15", "gearshape", "eye", "eye.slash", "arrow.left", "arrow.right", "magnifyingglass", "plus", "xmark", "checkmark", "trash", "square.and.arrow.up", "doc.text", "calendar", "mic", "mic.fill", "phone", "person", "person.2", "house", "bubble.left", "sparkles", "bell"]

                        Rectangle {
                            required property string modelData
                            width: 42
                            height: 42
                            radius: 8
                            color: Theme.card
                            border.width: 1
                            border.color: Theme.line

                            SymbolIcon {
                                anchors.centerIn: parent
                                name: parent.modelData
                                size: 18
                                color: Theme.ink
                            }
                        }
                    }
                }
            }

            Cell {
                name: "theme/motion"
                caption: "MOTION CURVES"
                contentWidth: 560

                Row {
                    spacing: 16
                    Repeater {
                        model: [
                            { name: "enter 240 ms", curve: ShellMotion.enterCurve },
                            { name: "hover 140 ms", curve: ShellMotion.hoverCurve },
                            { name: "standard 150 ms", curve: ShellMotion.standardCurve },
                            { name: "quick 80 ms", curve: ShellMotion.quickCurve }
                        ]
                        ShellCard {
                            id: curveCard
                            required property var modelData
                            width: 128
                            topPadding: 12
                            bottomPadding: 12
                            leadingPadding: 12
                            trailingPadding: 12

                            CurvePlot {
                                width: 104
                                height: 70
                                curve: curveCard.modelData.curve
                            }
                            Text {
                                text: curveCard.modelData.name
                                font: Theme.app(11)
                                color: Theme.phShellDim
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: formsBoard

        Board {
            title: "Buttons and text inputs"
            subtitle: "The 48-pt controls of the signed-out screens."

            Cell {
                name: "forms/primary"
                caption: "PRIMARY BUTTON"
                PHPrimaryButton { width: 260; title: "Continue" }
            }
            Cell {
                name: "forms/primary-loading"
                caption: "LOADING"
                PHPrimaryButton { width: 260; title: "Continue"; isLoading: true }
            }
            Cell {
                name: "forms/primary-disabled"
                caption: "DISABLED"
                PHPrimaryButton { width: 260; title: "Verify"; isDisabled: true }
            }
            Cell {
                name: "forms/text-empty"
                caption: "TEXT FIELD · PLACEHOLDER"
                PHTextField { width: 260; label: "Work e-mail"; placeholder: "you@company.com"; keyboardType: "email" }
            }
            Cell {
                name: "forms/text-filled"
                caption: "FILLED, FOCUSED"
                PHTextField {
                    id: focusedField
                    width: 260
                    label: "Work e-mail"
                    placeholder: "you@company.com"
                    text: "dana@northwind.io"
                    Component.onCompleted: focusEntry()
                }
            }
            Cell {
                name: "forms/text-error"
                caption: "ERROR"
                PHTextField { width: 260; label: "Work e-mail"; placeholder: "you@company.com"; text: "dana@"; errorMessage: "Enter a valid e-mail address." }
            }
            Cell {
                name: "forms/text-empty-error"
                caption: "EMPTY ERROR TEXT"
                PHTextField { width: 260; label: "Company"; placeholder: "Northwind"; errorMessage: "" }
            }
            Cell {
                name: "forms/password-masked"
                caption: "PASSWORD · MASKED"
                PHPasswordField { width: 260; label: "Password"; placeholder: "At least 8 characters"; text: "hunter22" }
            }
            Cell {
                name: "forms/password-visible"
                caption: "SHOWN"
                PHPasswordField { width: 260; label: "Password"; placeholder: "At least 8 characters"; text: "hunter22"; isVisible: true }
            }
            Cell {
                name: "forms/password-error"
                caption: "ERROR"
                PHPasswordField { width: 260; label: "Password"; placeholder: "At least 8 characters"; errorMessage: "That password is too short." }
            }
            Cell {
                name: "forms/otp-unfocused"
                caption: "CODE · NOT FOCUSED"
                contentWidth: 360
                PHOTPInput { value: "12" }
            }
            Cell {
                name: "forms/otp-full"
                caption: "CODE · FULL"
                contentWidth: 360
                PHOTPInput { value: "482913" }
            }
            Cell {
                name: "forms/otp-slots"
                caption: "SLOTS · ACTIVE, FILLED, EMPTY"
                contentWidth: 360
                Row {
                    spacing: 10
                    OTPSlot { character: "4" }
                    OTPSlot { character: ""; isActive: true }
                    OTPSlot { character: "" }
                }
            }
        }
    }

    Component {
        id: authBoard

        Board {
            title: "Sign-in screen frame"
            subtitle: "Header bar with the wordmark, a serif title and the card of the form."

            Cell {
                name: "auth/full"
                caption: "TITLE, SUBTITLE, BACK"
                contentWidth: 560

                Rectangle {
                    width: 560
                    height: 700
                    border.width: 1
                    border.color: Theme.line

                    PHAuthWrapper {
                        anchors.fill: parent
                        anchors.margins: 1
                        title: "Welcome back"
                        subtitle: "Sign in to pick up where your last call left off."
                        showBackButton: true
                        backAction: () => {}

                        Column {
                            width: parent.width
                            spacing: 16
                            PHTextField { width: parent.width; label: "Work e-mail"; placeholder: "you@company.com" }
                            PHPasswordField { width: parent.width; label: "Password"; placeholder: "Your password" }
                            PHPrimaryButton { width: parent.width; title: "Log in" }
                            PHAuthFooter {
                                anchors.horizontalCenter: parent.horizontalCenter
                                promptText: "Don't have an account?"
                                linkText: "Sign up"
                            }
                        }
                    }
                }
            }
            Cell {
                name: "auth/bare"
                caption: "NO TITLE, BACK WITHOUT HANDLER"
                contentWidth: 400

                Rectangle {
                    width: 400
                    height: 420
                    border.width: 1
                    border.color: Theme.line

                    PHAuthWrapper {
                        anchors.fill: parent
                        anchors.margins: 1
                        showBackButton: true

                        Column {
                            width: parent.width
                            spacing: 16
                            PHOTPInput { anchors.horizontalCenter: parent.horizontalCenter; maxLength: 4; value: "73" }
                            PHPrimaryButton { width: parent.width; title: "Verify"; isDisabled: true }
                            PHAuthFooter {
                                anchors.horizontalCenter: parent.horizontalCenter
                                promptText: "Already have an account?"
                                linkText: "Log in"
                            }
                        }
                    }
                }
            }
            Cell {
                name: "auth/wordmarks"
                caption: "WORDMARK · ON PAGE, ON INK"
                contentWidth: 200
                Column {
                    spacing: 12
                    PHWordmark { wordmarkHeight: 26 }
                    Rectangle {
                        width: 200
                        height: 64
                        radius: 12
                        color: Theme.ink
                        PHWordmark { anchors.centerIn: parent; wordmarkHeight: 30; onInk: true }
                    }
                }
            }
        }
    }

    Component {
        id: shellBoard

        Board {
            title: "Screen kit · containers, rows and headers"
            subtitle: "Cards, rows with their chevrons, headers, captions and the collapsible section."

            Cell {
                name: "shell/headers"
                caption: "SCREEN HEADER · SECTION LABEL"
                contentWidth: 360
                Column {
                    width: 360
                    spacing: 18
                    ShellScreenHeader { width: parent.width; title: "Calls"; subtitle: "Every call you recorded or coached, newest first." }
                    ShellScreenHeader { width: parent.width; title: "Knowledge files" }
                    ShellSectionLabel {
                        width: parent.width
                        text: "Recent calls"
                        trailing: Component { ShellSecondaryButton { title: "See all" } }
                    }
                }
            }
            Cell {
                name: "shell/card"
                caption: "CARD · STANDARD PADDING"
                contentWidth: 340
                ShellCard {
                    width: 340
                    Text { text: "Next step"; font: Theme.app(11); color: Theme.phShellLabel }
                    Text { width: parent.width; text: "Send the security questionnaire to Priya before Thursday's review."; font: Theme.app(14); color: Theme.phShellBody; wrapMode: Text.Wrap }
                }
            }
            Cell {
                name: "shell/rows"
                caption: "FLUSH CARD · ROWS (SECOND HOVERED)"
                contentWidth: 420
                ShellCard {
                    width: 420
                    flush: true
                    Repeater {
                        model: [
                            { title: "Northwind · discovery", when: "Today, 10:30", hover: false },
                            { title: "Globex renewal", when: "Yesterday", hover: true },
                            { title: "Initech pilot check-in", when: "Mon 12 Oct", hover: false }
                        ]
                        Column {
                            required property var modelData
                            required property int index
                            width: 420
                            ShellHairline { width: parent.width; inset: 16; visible: parent.index > 0 }
                            ShellRow {
                                width: parent.width
                                rowHeight: 52
                                hovering: parent.modelData.hover
                                Column {
                                    Layout.fillWidth: true
                                    Text { text: modelData.title; font: Theme.app(13, Font.DemiBold); color: Theme.phShellBody }
                                    Text { text: modelData.when; font: Theme.app(11); color: Theme.phShellDim }
                                }
                                ShellBadge { text: index === 1 ? "At risk" : "On track"; level: index === 1 ? ShellBadge.AtRisk : ShellBadge.Agreed }
                                ShellChevron {}
                            }
                        }
                    }
                }
            }
            Cell {
                name: "shell/table-header"
                caption: "TABLE HEADER · HAIRLINES"
                contentWidth: 420
                Column {
                    width: 420
                    spacing: 14
                    ShellTableHeader {
                        width: parent.width
                        columns: [{ label: "Account" }, { label: "Stage", width: 90 }, { label: "Value", width: 70, alignment: Text.AlignRight }]
                    }
                    ShellHairline { width: parent.width }
                    ShellHairline { width: parent.width; inset: 56 }
                    Row {
                        spacing: 8
                        ShellChevron {}
                        Text { text: "Chevron outside a row rests"; font: Theme.app(11); color: Theme.phShellDim }
                    }
                }
            }
            Cell {
                name: "shell/glance-open"
                caption: "GLANCE SECTION · OPEN"
                contentWidth: 300
                GlanceSection {
                    width: 300
                    title: "Talk time"
                    defaultOpen: true
                    trailing: Component { ShellBadge { text: "62%"; level: ShellBadge.Neutral } }
                    Text { text: "You spoke for 62% of the call. Leave room for their questions."; width: parent.width; wrapMode: Text.Wrap; font: Theme.app(12); color: Theme.phShellBody }
                }
            }
            Cell {
                name: "shell/glance-closed"
                caption: "GLANCE SECTION · COLLAPSED"
                contentWidth: 300
                GlanceSection {
                    width: 300
                    title: "Open questions"
                    defaultOpen: false
                    Text { text: "hidden"; font: Theme.app(12) }
                }
            }
            Cell {
                name: "shell/screen-in"
                caption: "SCREEN ENTRANCE (SETTLED)"
                contentWidth: 300
                ShellScreenIn {
                    width: 300
                    height: 60
                    value: true
                    ShellCard {
                        width: 300
                        Text { text: "Content that rose into place"; font: Theme.app(13); color: Theme.phShellBody }
                    }
                }
            }
        }
    }

    Component {
        id: controlsBoard

        Board {
            title: "Screen kit · controls and badges"
            subtitle: "Compact buttons, the search box and the four badge levels."

            Cell {
                name: "controls/primary"
                caption: "PRIMARY · PLAIN, ICON, HOVERED, DISABLED"
                contentWidth: 460
                Row {
                    spacing: 10
                    ShellPrimaryButton { title: "New call" }
                    ShellPrimaryButton { title: "Upload"; icon: "square.and.arrow.up" }
                    ShellPrimaryButton { title: "New call"; icon: "plus"; hovering: true; hoverMix: 1 }
                    ShellPrimaryButton { title: "Sync"; icon: "arrow.clockwise"; enabled: false }
                }
            }
            Cell {
                name: "controls/secondary"
                caption: "SECONDARY · RESTING, HOVERED"
                contentWidth: 220
                Row {
                    spacing: 10
                    ShellSecondaryButton { title: "Export" }
                    ShellSecondaryButton { title: "Export"; hovering: true; hoverMix: 1 }
                }
            }
            Cell {
                name: "controls/search"
                caption: "SEARCH · EMPTY, TYPED, SHORT OF ROOM"
                contentWidth: 620
                Row {
                    spacing: 10
                    ShellSearchField { placeholder: "Search files"; idealWidth: 210 }
                    ShellSearchField { placeholder: "Search files"; text: "pricing"; idealWidth: 210 }
                    RowLayout {
                        width: 150
                        ShellSearchField { placeholder: "Search"; idealWidth: 210 }
                    }
                }
            }
            Cell {
                name: "controls/badges"
                caption: "BADGES"
                contentWidth: 320
                Row {
                    spacing: 8
                    ShellBadge { text: "Agreed"; level: ShellBadge.Agreed }
                    ShellBadge { text: "At risk"; level: ShellBadge.AtRisk }
                    ShellBadge { text: "Failed"; level: ShellBadge.Failed }
                    ShellBadge { text: "draft"; level: ShellBadge.Neutral }
                }
            }
        }
    }

    Component {
        id: smallBoard

        Board {
            title: "Small shared views"
            subtitle: "Glass container, loading view, level meter, plug icons and the shine."

            Cell {
                name: "small/glass"
                caption: "GLASS CONTAINER · RADIUS 16 AND 0"
                contentWidth: 300
                Row {
                    spacing: 14
                    PHGlassContainer {
                        radius: 16
                        Text { x: 16; y: 12; text: "Live coach"; font: Theme.app(13); color: Theme.phShellBody; bottomPadding: 12; rightPadding: 16 }
                    }
                    PHGlassContainer {
                        radius: 0
                        Text { x: 16; y: 12; text: "Square"; font: Theme.app(13); color: Theme.phShellBody; bottomPadding: 12; rightPadding: 16 }
                    }
                }
            }
            Cell {
                name: "small/loading"
                caption: "LOADING · WITH AND WITHOUT TITLE"
                contentWidth: 300
                Row {
                    spacing: 12
                    Rectangle {
                        width: 150; height: 100; radius: 12; color: Theme.card; border.color: Theme.line
                        PHLoadingView { anchors.fill: parent; title: "Loading call" }
                    }
                    Rectangle {
                        width: 130; height: 100; radius: 12; color: Theme.card; border.color: Theme.line
                        PHLoadingView { anchors.fill: parent }
                    }
                }
            }
            Cell {
                name: "small/load-failure"
                caption: "FAILED LOAD · IN PLACE OF A SCREEN, AND AS A STRIP"
                contentWidth: 300
                Column {
                    spacing: 12
                    Rectangle {
                        width: 300; height: 150; radius: 12; color: Theme.card; border.color: Theme.line
                        LoadFailureView {
                            anchors.centerIn: parent
                            width: 260
                            title: "Couldn't load your calls"
                            message: "The server is taking too long to answer. Please try again."
                        }
                    }
                    Rectangle {
                        width: 300; height: 80; radius: 12; color: Theme.card; border.color: Theme.line
                        LoadFailureView {
                            width: parent.width
                            compact: true
                            leftPadding: 14
                            rightPadding: 14
                            title: "Couldn't load your team's calls"
                            message: "Couldn't reach the server. Check your internet connection and try again."
                        }
                    }
                }
            }
            Cell {
                name: "small/tags"
                caption: "FLOW TAGS · FILLING A LINE, THEN THE NEXT"
                contentWidth: 300
                PHFlowTagList {
                    width: 300
                    items: ListModel {
                        ListElement { text: "Forecasting" }
                        ListElement { text: "Call reviews" }
                        ListElement { text: "Deal risk alerts" }
                        ListElement { text: "Pipeline hygiene" }
                        ListElement { text: "Coaching" }
                    }
                    foreground: Theme.phShellBody
                    background: Theme.phCardInner
                }
            }
            Cell {
                name: "small/meter"
                caption: "LEVEL METER · 0, 0.5, 1, 2 AND NO BARS"
                contentWidth: 300
                Row {
                    spacing: 22
                    PHAudioLevelMeter { level: 0; barCount: 5; barWidth: 4; barSpacing: 3; maxHeight: 24 }
                    PHAudioLevelMeter { level: 0.5; barCount: 5; barWidth: 4; barSpacing: 3; maxHeight: 24 }
                    PHAudioLevelMeter { level: 1; barCount: 5; barWidth: 4; barSpacing: 3; maxHeight: 24; color: Theme.agreed }
                    PHAudioLevelMeter { level: 2; barCount: 5; barWidth: 4; barSpacing: 3; maxHeight: 24 }
                    Rectangle {
                        width: 12; height: 24; color: "transparent"; border.color: Theme.line
                        PHAudioLevelMeter { level: 1; barCount: 0; maxHeight: 24 }
                    }
                }
            }
            Cell {
                name: "small/plugs"
                caption: "PLUG · APART AND CONNECTED"
                contentWidth: 300
                Row {
                    spacing: 18
                    PlugDisconnectedIcon { size: 24; color: Theme.inkTertiary }
                    PlugConnectedIcon { size: 24; color: Theme.agreed }
                    PlugDisconnectedIcon { size: 48; lineWidth: 2; color: Theme.ink }
                    PlugConnectedIcon { size: 48; lineWidth: 2; color: Theme.ink }
                }
            }
            Cell {
                name: "small/shine"
                caption: "SHINE OVER A WIDGET"
                contentWidth: 300
                Rectangle {
                    width: 300
                    height: 56
                    radius: 28
                    color: Theme.card
                    border.color: Theme.inkDisabled
                    clip: true
                    Text { anchors.centerIn: parent; text: "Listening…"; font: Theme.app(14); color: Theme.ink }
                    ShineOverlayView { anchors.fill: parent; show: true }
                }
            }
            Cell {
                name: "small/plain-button"
                caption: "PLAIN BUTTON · RESTING AND PRESSED"
                contentWidth: 300
                Row {
                    spacing: 18
                    PHPlainButton {
                        width: 90; height: 30
                        Text { anchors.centerIn: parent; text: "Copy link"; font: Theme.app(13); color: Theme.phAccent }
                    }
                    Item {
                        width: 90; height: 30
                        opacity: 0.7
                        Text { anchors.centerIn: parent; text: "Copy link"; font: Theme.app(13); color: Theme.phAccent }
                    }
                }
            }
        }
    }

    Component {
        id: playerBoard

        Board {
            title: "Call player and sections"
            subtitle: "Waveform, markers and playhead over the transport row; the call's outline."

            Cell {
                name: "player/playing"
                caption: "PLAYING AT 1.5×, MARKERS"
                contentWidth: 540
                PHCallPlayer {
                    width: 540
                    peaks: Array.from({ length: 120 }, (_, i) => 0.15 + 0.75 * Math.abs(Math.sin(i / 7) * Math.cos(i / 17)))
                    duration: 1834
                    position: 702
                    isPlaying: true
                    rate: 1.5
                    markers: ListModel {
                        ListElement { at: 240; label: "Pricing" }
                        ListElement { at: 1210; label: "Next steps" }
                    }
                }
            }
            Cell {
                name: "player/decoding"
                caption: "READING THE WAVEFORM"
                contentWidth: 540
                PHCallPlayer {
                    width: 540
                    isDecoding: true
                    duration: 3725
                    position: 0
                    markers: ListModel {
                        ListElement { at: 1800; label: "Half way" }
                    }
                }
            }
            Cell {
                name: "player/no-waveform"
                caption: "NO WAVEFORM, NO DURATION"
                contentWidth: 540
                PHCallPlayer { width: 540; duration: 0; position: 12; rate: 1 }
            }
            Cell {
                name: "player/sections"
                caption: "SECTIONS · SECOND ACTIVE"
                contentWidth: 540
                PHCallSections {
                    id: sections
                    width: 540
                    position: 400
                    sections: ListModel {
                        ListElement { at: 0; title: "Introductions"; speaker: "Dana Ortiz" }
                        ListElement { at: 312; title: "Current process and pain"; note: "Three spreadsheets and a weekly export they distrust."; speaker: "Priya Shah"; captured: true }
                        ListElement { at: 905; title: "Pricing and procurement"; note: "Needs a security review before any pilot." }
                        ListElement { at: 1480; title: "Next steps"; captured: true }
                    }
                }
            }
            Cell {
                name: "player/sections-none"
                caption: "SECTIONS · NONE ACTIVE YET"
                contentWidth: 540
                PHCallSections {
                    width: 540
                    position: 5
                    sections: ListModel {
                        ListElement { at: 30; title: "Opening" }
                        ListElement { at: 90; title: "Agenda"; note: "Two topics, twenty minutes." }
                    }
                }
            }
        }
    }

    Component {
        id: chartsBoard

        Board {
            title: "Charts"
            subtitle: "Trend lines, bars and sparklines, in the palette's inks."

            Cell {
                name: "charts/trend"
                caption: "TREND · TWO SERIES, SEVEN LABELS"
                contentWidth: 520
                ShellCard {
                    width: 520
                    PHTrendChart {
                        width: parent.width
                        plotHeight: 150
                        labels: ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
                        series: [
                            { name: "Calls coached", data: [12, 18, 15, 26, 31, 22, 40] },
                            { name: "Follow-ups sent", data: [4, 9, 7, 14, 20] }
                        ]
                    }
                }
            }
            Cell {
                name: "charts/trend-four"
                caption: "TREND · FOUR SERIES (FOURTH IS INK AGAIN)"
                contentWidth: 520
                ShellCard {
                    width: 520
                    PHTrendChart {
                        width: parent.width
                        plotHeight: 110
                        labels: ["Q1", "Q2", "Q3", "Q4"]
                        series: [
                            { name: "North", data: [0.2, 0.5, 0.4, 0.8] },
                            { name: "South", data: [0.1, 0.3, 0.6, 0.5] },
                            { name: "West", data: [0.6, 0.4, 0.3, 0.2] },
                            { name: "East", data: [0.9, 0.85, 0.7, 0.75] },
                            { name: "Single point", data: [0.5] }
                        ]
                    }
                }
            }
            Cell {
                name: "charts/trend-empty"
                caption: "TREND · NO SERIES"
                contentWidth: 520
                ShellCard {
                    width: 520
                    PHTrendChart { width: parent.width; plotHeight: 80; labels: ["Jan", "Feb", "Mar"]; series: [] }
                }
            }
            Cell {
                name: "charts/bars"
                caption: "BARS · 40, 20, 10, 5 CALLS; ZERO; LONG LABEL"
                contentWidth: 520
                ShellCard {
                    width: 520
                    PHBarChart {
                        width: parent.width
                        unit: "calls"
                        bars: [
                            { label: "Discovery", value: 40 },
                            { label: "Demo", value: 20 },
                            { label: "Negotiation", value: 10.9 },
                            { label: "Closed won", value: 5 },
                            { label: "Lost", value: 0 },
                            { label: "A stage with a very long name that has to be cut short before the value caption", value: 12.9 }
                        ]
                    }
                }
            }
            Cell {
                name: "charts/sparklines"
                caption: "SPARKLINES · RISING, FLAT, ONE VALUE"
                contentWidth: 520
                Row {
                    spacing: 24
                    PHSparkline { width: 120; height: 32; values: [3, 4, 3.5, 6, 5.5, 8, 9]; tint: Theme.ink }
                    PHSparkline { width: 120; height: 32; values: [2, 2, 2, 2] }
                    Rectangle {
                        width: 120; height: 32; color: "transparent"; border.color: Theme.line
                        PHSparkline { anchors.fill: parent; values: [5] }
                    }
                }
            }
        }
    }

    Component {
        id: tableBoard

        Board {
            title: "Data table and KPI cards"
            subtitle: "A table in a flush card, and single figures with their trend."

            Cell {
                name: "table/rows"
                caption: "TABLE · THREE ROWS, TABULAR AND QUIET COLUMNS"
                contentWidth: 700
                PHDataTable {
                    width: 700
                    columns: [
                        { label: "Account", alignment: Text.AlignLeft },
                        { label: "Owner", width: 130, alignment: Text.AlignLeft, quiet: true },
                        { label: "Calls", width: 60, alignment: Text.AlignRight, tabular: true },
                        { label: "Value", width: 100, alignment: Text.AlignRight, tabular: true }
                    ]
                    rows: [
                        { account: "Northwind Traders — expansion into the Nordic warehouses and their regional offices", owner: "Dana Ortiz", calls: 14, value: "$48,200" },
                        { account: "Globex", owner: "Priya Shah", calls: 7, value: "$12,900" },
                        { account: "Initech", owner: "Sam Lee", calls: 111, value: "$1,100" }
                    ]
                    cellText: (row, column) => [row.account, row.owner, String(row.calls), row.value][column]
                    rowTapAction: row => {}
                }
            }
            Cell {
                name: "table/empty"
                caption: "TABLE · NO ROWS"
                contentWidth: 400
                PHDataTable {
                    width: 400
                    columns: [{ label: "File" }, { label: "Added", width: 100, alignment: Text.AlignRight }]
                    rows: []
                }
            }
            Cell {
                name: "table/kpi-agreed"
                caption: "KPI · AGREED TONE, TREND, NOTE"
                contentWidth: 250
                PHKpiCard {
                    width: 250
                    label: "Win rate"
                    value: "38%"
                    change: "+4 pts"
                    changeNote: "vs. the previous 30 days"
                    trend: [31, 30, 33, 34, 33, 36, 38]
                    tone: PHKpiCard.Agreed
                }
            }
            Cell {
                name: "table/kpi-neutral"
                caption: "KPI · NEUTRAL, FIGURE ONLY"
                contentWidth: 250
                PHKpiCard { width: 250; label: "Calls this week"; value: "126"; trend: [4] }
            }
            Cell {
                name: "table/kpi-note"
                caption: "KPI · LONG NOTE WRAPS"
                contentWidth: 250
                PHKpiCard {
                    width: 250
                    label: "Average talk share"
                    value: "54%"
                    change: "−3 pts"
                    changeNote: "Lower is better: the best calls this quarter left the buyer speaking for most of the discovery."
                    trend: [60, 58, 57, 55, 54]
                }
            }
        }
    }

    Component {
        id: logoBoard

        Board {
            title: "Brand logo and loading placeholders"
            subtitle: "Company logos with their fallbacks, and the shimmering skeletons."

            Cell {
                name: "logo/logo"
                caption: "LOGO SERVICE"
                contentWidth: 120
                BrandLogoView { objectName: "logoFromService"; domainOrURL: "https://www.acme.com/about"; name: "Acme"; size: 48; cornerRadius: 10 }
            }
            Cell {
                name: "logo/favicon"
                caption: "FAVICON FALLBACK"
                contentWidth: 120
                BrandLogoView { objectName: "logoFromFavicon"; name: "Globex"; size: 48; cornerRadius: 10 }
            }
            Cell {
                name: "logo/initial"
                caption: "LETTER TILE"
                contentWidth: 120
                BrandLogoView { objectName: "logoInitial"; name: "Initech Connect"; size: 48; cornerRadius: 10 }
            }
            Cell {
                name: "logo/empty"
                caption: "NO NAME, NO SITE"
                contentWidth: 120
                BrandLogoView { objectName: "logoEmpty"; name: ""; size: 48; cornerRadius: 10 }
            }
            Cell {
                name: "logo/row"
                caption: "IN A ROW"
                contentWidth: 300
                ShellCard {
                    width: 300
                    flush: true
                    ShellRow {
                        width: parent.width
                        rowHeight: 56
                        BrandLogoView { domainOrURL: "acme.com"; name: "Acme"; size: 32; cornerRadius: 8 }
                        Text { Layout.fillWidth: true; text: "Acme"; font: Theme.app(13, Font.DemiBold); color: Theme.phShellBody }
                        ShellChevron {}
                    }
                }
            }
            Cell {
                name: "logo/skeletons"
                caption: "SKELETONS · LOADING ROWS"
                contentWidth: 360
                ShellCard {
                    width: 360
                    Column {
                        width: parent.width
                        spacing: 14
                        Repeater {
                            model: 3
                            RowLayout {
                                width: parent.width
                                spacing: 12
                                SkeletonCircle { size: 32 }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    SkeletonBox { fixedWidth: 140; implicitHeight: 12; cornerRadius: 4 }
                                    SkeletonBox { implicitHeight: 10; cornerRadius: 4; tint: Theme.inkTertiary }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
