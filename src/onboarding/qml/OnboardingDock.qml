import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas
import Parleyhound.Onboarding

// The dock card: what the assistant knows of the seller so far, as the card
// of the step shown, above the readiness rows. Rules in DockViewModel.
Rectangle {
    id: root

    property OnboardingState state
    property int step: -1

    objectName: "onboardingDock"
    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: Theme.phShellCard
    border.color: Theme.phHair
    border.width: 1

    Behavior on implicitHeight {
        NumberAnimation { duration: 340; easing.type: Easing.OutCubic }
    }

    DockViewModel {
        id: vm
        onboarding: root.state
        step: root.step
    }

    // The shadow under the card.
    Rectangle {
        z: -1
        x: 0
        y: 6
        width: parent.width
        height: parent.height
        radius: 16
        color: Theme.alpha("black", 0.06)
    }

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 0

        Column {
            objectName: "dockCard:" + vm.card
            width: parent.width
            spacing: vm.cardSpacing

            // Empty and hearing cards.
            DockEyebrow {
                visible: vm.card === "empty" || vm.card === "hearing"
                label: vm.card === "hearing" ? qsTr("Hearing the call") : qsTr("Your aide")
            }
            Text {
                visible: vm.card === "empty" || vm.card === "hearing"
                width: parent.width
                text: vm.card === "hearing" ? qsTr("Both sides, live") : qsTr("Nothing to listen to yet.")
                font: Theme.app(14, Font.Medium)
                color: Theme.phShellBright
                wrapMode: Text.WordWrap
            }
            Text {
                visible: vm.card === "empty" || vm.card === "hearing"
                width: parent.width
                text: vm.card === "hearing"
                    ? qsTr("Your mic and their audio, transcribed on this computer as the call happens.")
                    : qsTr("Give us your website and this fills in with your products, your buyers and your rivals.")
                font: Theme.app(13)
                color: Theme.phShellDim
                wrapMode: Text.WordWrap
            }

            // So far.
            DockCompanyHeader {
                visible: vm.card === "soFar" && vm.namesCompany
                url: vm.companyUrl
                name: vm.companyName
                logoSize: 30
                cornerRadius: 7
                nameSize: 19
            }
            DockEyebrow {
                visible: vm.card === "soFar"
                label: qsTr("What we have so far")
            }
            Column {
                visible: vm.card === "soFar"
                width: parent.width
                spacing: 10
                Repeater {
                    model: vm.facts
                    DockFact {
                        required property var model
                        label: model.label
                        value: model.value
                    }
                }
            }

            // Grounded in what you sell.
            DockCompanyHeader {
                visible: vm.card === "grounded"
                url: vm.companyUrl
                name: vm.companyName
            }
            DockEyebrow {
                visible: vm.card === "grounded"
                label: qsTr("Grounded in what you sell")
            }
            Repeater {
                model: vm.card === "grounded" ? vm.productNames : null
                Text {
                    required text
                    width: parent.width
                    font: Theme.app(13)
                    color: Theme.phShellBright
                    wrapMode: Text.WordWrap
                }
            }

            // Buyer intel.
            DockEyebrow {
                visible: vm.card === "buyers"
                label: qsTr("Buyer intel")
            }
            Text {
                visible: vm.card === "buyers"
                text: qsTr("Tuned to whoever is on the call")
                font: Theme.app(14, Font.Medium)
                color: Theme.phShellBright
            }
            Repeater {
                model: vm.card === "buyers" ? vm.buyerNames : null
                Row {
                    id: buyerRow
                    required property string text
                    spacing: 8
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 5
                        height: 5
                        radius: 2.5
                        color: Theme.alpha(Theme.phAccent, 0.35)
                    }
                    Text {
                        text: buyerRow.text
                        font: Theme.app(13)
                        color: Theme.phShellBright
                    }
                }
            }

            // The first cue.
            DockEyebrow {
                visible: vm.card === "firstCue"
                label: qsTr("Your first cue")
            }
            DockLogoRow {
                visible: vm.card === "firstCue" && vm.firstRival !== ""
                name: vm.firstRival
                tag: qsTr("rival")
            }
            CueTransition {
                width: parent.width
                shift: 6
                value: vm.card === "firstCue" ? vm.cuePill : null
                delegate: CuePillView {
                    property var value
                    pillState: value ?? ({})
                    canDismiss: false
                }
            }
            Text {
                visible: vm.card === "firstCue" && vm.cueDetail !== ""
                width: parent.width
                text: vm.cueDetail
                font: Theme.app(12)
                color: Theme.phShellDim
                wrapMode: Text.WordWrap
            }

            // A prepped meeting.
            DockEyebrow {
                visible: vm.card === "prepped"
                label: qsTr("A prepped meeting  \u00b7  example")
            }
            Row {
                visible: vm.card === "prepped"
                spacing: 10
                BrandLogoView {
                    name: vm.preppedCompany
                    size: 30
                    cornerRadius: 7
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        text: qsTr("Discovery call")
                        font: Theme.app(14, Font.DemiBold)
                        color: Theme.phShellBright
                    }
                    Text {
                        text: qsTr("Tomorrow, 2:00 PM")
                        font: Theme.app(12)
                        color: Theme.phShellDim
                    }
                }
            }
            Rectangle {
                visible: vm.card === "prepped"
                width: parent.width
                height: 1
                color: Theme.phHair
            }
            DockFact {
                visible: vm.card === "prepped"
                gap: 1
                label: qsTr("Who is on it")
                value: vm.preppedWho
            }
            DockFact {
                visible: vm.card === "prepped"
                gap: 1
                label: qsTr("Ask about")
                value: vm.preppedAsk
            }
            DockFact {
                visible: vm.card === "prepped" && vm.firstRival !== ""
                gap: 1
                label: qsTr("Watch for")
                value: vm.firstRival
            }
            Text {
                visible: vm.card === "prepped"
                topPadding: 2
                text: qsTr("Waiting for you before you join, not after.")
                font: Theme.app(12)
                color: Theme.phAccent
            }

            // Armed.
            DockCompanyHeader {
                visible: vm.card === "armed"
                url: vm.companyUrl
                name: vm.companyName
                logoSize: 30
                cornerRadius: 7
            }
            DockEyebrow {
                visible: vm.card === "armed"
                label: qsTr("Armed")
            }
            Text {
                visible: vm.card === "armed"
                width: parent.width
                text: qsTr("Every call from here gets this, live, without you asking.")
                font: Theme.app(13)
                color: Theme.phShellDim
                wrapMode: Text.WordWrap
            }

            // Your words.
            DockEyebrow {
                visible: vm.card === "words"
                label: qsTr("Your words")
            }
            Text {
                visible: vm.card === "words"
                text: qsTr("Spelled right in every transcript")
                font: Theme.app(14, Font.Medium)
                color: Theme.phShellBright
            }
            Column {
                visible: vm.card === "words"
                width: parent.width
                spacing: 8
                DockLogoRow {
                    url: vm.companyUrl
                    name: vm.companyName
                    tag: qsTr("you")
                }
                Repeater {
                    model: vm.card === "words" ? vm.rivalNames : null
                    DockLogoRow {
                        required property string text
                        name: text
                        tag: qsTr("rival")
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 29
            Rectangle {
                y: 14
                width: parent.width
                height: 1
                color: Theme.phHair
            }
        }
        ReadinessRows {
            width: parent.width
            model: root.state ? root.state.capabilities : null
        }
    }
}
