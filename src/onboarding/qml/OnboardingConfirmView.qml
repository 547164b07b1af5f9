import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.Onboarding

// The confirmation step: the seller profile the analysis built, in cards the
// seller can correct (the overview, the rivals), then "Looks right, finish
// setup". Every rule lives in ConfirmViewModel.
OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow

    objectName: "onboardingConfirmView"
    step: root.onboarding ? root.onboarding.step : -1
    askWeight: 0.58

    ConfirmViewModel {
        id: vm
        onboarding: root.onboarding
    }

    Item {
        id: content
        width: parent ? parent.width : 0
        height: Math.max(420, root.height - (parent ? parent.y : 0) - y)

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Column {
                Layout.fillWidth: true
                Layout.topMargin: 48
                Layout.bottomMargin: 28
                spacing: 11

                OnboardingTitle {
                    objectName: "stepTitle"
                    text: qsTr("Does this sound like you?")
                }
                Text {
                    width: parent.width
                    text: qsTr("This is what your live cues get built from. Fix anything we got wrong and it is right from your first call.")
                    font: Theme.app(16)
                    color: Theme.phShellDim
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }

            Flickable {
                id: cards
                objectName: "confirmCards"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentHeight: cardColumn.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Column {
                    id: cardColumn
                    width: cards.width

                    // The opener.
                    Item {
                        visible: vm.openerMode === "card"
                        width: parent.width
                        height: visible ? openerCard.height + 14 : 0
                        Rectangle {
                            id: openerCard
                            objectName: "openerCard"
                            width: parent.width
                            height: openerColumn.implicitHeight + 40
                            radius: 16
                            color: Theme.fill
                            Column {
                                id: openerColumn
                                x: 20
                                y: 20
                                width: parent.width - 40
                                spacing: 12
                                Row {
                                    spacing: 9
                                    SymbolIcon {
                                        name: "quote.opening"
                                        size: 12
                                        color: Theme.phShellMuted
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    Text {
                                        text: qsTr("An opener we would give you").toUpperCase()
                                        font: Theme.tracked(Theme.app(11, Font.DemiBold), 0.4)
                                        color: Theme.phShellLabel
                                    }
                                }
                                Text {
                                    width: parent.width
                                    text: vm.opener
                                    font.family: Theme.displayAt(19).family
                                    font.pixelSize: 19
                                    color: Theme.phShellBright
                                    lineHeightMode: Text.FixedHeight
                                    lineHeight: 27
                                    wrapMode: Text.WordWrap
                                }
                                Text {
                                    visible: text !== ""
                                    width: parent.width
                                    text: vm.openerAudience
                                    font: Theme.app(13)
                                    color: Theme.phShellLabel
                                    wrapMode: Text.WordWrap
                                }
                            }
                        }
                    }
                    ConfirmSection {
                        visible: vm.openerMode === "empty"
                        height: visible ? implicitHeight : 0
                        title: qsTr("Openers")
                        icon: "quote.opening"
                        ConfirmEmpty {
                            text: qsTr("We could not work out an opener yet. Naming one buyer role gives us enough to write one.")
                        }
                    }

                    ConfirmSection {
                        title: qsTr("What you do")
                        icon: "building.2"

                        Column {
                            objectName: "overviewEditor"
                            visible: vm.overviewMode === "editor"
                            width: parent.width
                            spacing: 10
                            Rectangle {
                                width: parent.width
                                height: Math.max(120, editor.implicitHeight + 20)
                                radius: 10
                                color: Theme.phInputRow
                                TextEdit {
                                    id: editor
                                    objectName: "overviewField"
                                    x: 10
                                    y: 10
                                    width: parent.width - 20
                                    text: vm.overview
                                    font: Theme.app(15)
                                    color: Theme.phShellBright
                                    wrapMode: TextEdit.Wrap
                                    selectByMouse: true
                                    onTextChanged: vm.overview = text
                                }
                            }
                            Row {
                                spacing: 10
                                PHPlainButton {
                                    accessibleName: qsTr("Save")
                                    width: saveText.implicitWidth
                                    height: saveText.implicitHeight + 4
                                    onClicked: vm.saveOverview()
                                    Text {
                                        id: saveText
                                        text: qsTr("Save")
                                        font: Theme.app(13, Font.DemiBold)
                                        color: Theme.phAccent
                                    }
                                }
                                PHPlainButton {
                                    accessibleName: qsTr("Cancel")
                                    width: cancelText.implicitWidth
                                    height: cancelText.implicitHeight + 4
                                    onClicked: vm.cancelOverview()
                                    Text {
                                        id: cancelText
                                        text: qsTr("Cancel")
                                        font: Theme.app(13)
                                        color: Theme.phShellDim
                                    }
                                }
                            }
                        }
                        Column {
                            visible: vm.overviewMode === "display"
                            width: parent.width
                            spacing: 8
                            Text {
                                objectName: "overviewText"
                                width: parent.width
                                text: vm.overview
                                font: Theme.app(15)
                                color: Theme.phShellDim
                                wrapMode: Text.WordWrap
                            }
                            ConfirmFact {
                                visible: vm.companySize !== ""
                                label: qsTr("Company size")
                                value: vm.companySize
                            }
                            ConfirmFact {
                                visible: vm.sellToSummary !== ""
                                label: qsTr("Who you sell to")
                                value: vm.sellToSummary
                            }
                            PHPlainButton {
                                accessibleName: qsTr("Edit")
                                width: editText.implicitWidth
                                height: editText.implicitHeight + 4
                                onClicked: vm.editOverview()
                                Text {
                                    id: editText
                                    text: qsTr("Edit")
                                    font: Theme.app(13, Font.Medium)
                                    color: Theme.phAccent
                                }
                            }
                        }
                        ConfirmEmpty {
                            visible: vm.overviewMode === "empty"
                            text: qsTr("Tell us in a sentence what you sell and to whom. Everything else we build hangs off this.")
                            action: qsTr("Write it")
                            onFix: vm.editOverview()
                        }
                    }

                    ConfirmSection {
                        title: qsTr("What you sell")
                        icon: "shippingbox"
                        count: vm.products.count

                        ConfirmEmpty {
                            visible: vm.products.count === 0
                            text: qsTr("We could not read your products off your site. It happens with pages that build themselves in the browser.")
                            action: qsTr("Add what you sell")
                            onFix: vm.editOverview()
                        }
                        Column {
                            visible: vm.products.count > 0
                            width: parent.width
                            spacing: 10
                            Repeater {
                                model: vm.products
                                ProductRow {
                                    onTap: vm.toggleProduct(name)
                                }
                            }
                            ConfirmFact {
                                visible: vm.typicalDeal !== ""
                                label: qsTr("Typical deal")
                                value: vm.typicalDeal
                            }
                        }
                    }

                    ConfirmSection {
                        title: qsTr("Who buys from you")
                        icon: "person.2"
                        count: vm.buyerCount

                        ConfirmEmpty {
                            visible: vm.buyerCount === 0 && vm.industries.count === 0
                            text: qsTr("We have not worked out who you sell to yet. Naming one role sharpens every cue you get on a call.")
                            action: qsTr("Add a buyer")
                            onFix: vm.editOverview()
                        }
                        Column {
                            visible: vm.buyerCount > 0 || vm.industries.count > 0
                            width: parent.width
                            spacing: 14
                            Repeater {
                                model: vm.buyers
                                Row {
                                    id: buyerRow
                                    required property string role
                                    required property string caresAbout
                                    width: parent.width
                                    spacing: 10
                                    Rectangle {
                                        width: roleText.implicitWidth + 16
                                        height: roleText.implicitHeight + 6
                                        radius: 6
                                        color: Theme.fill
                                        Text {
                                            id: roleText
                                            anchors.centerIn: parent
                                            text: buyerRow.role
                                            font: Theme.app(13, Font.DemiBold)
                                            color: Theme.phShellBright
                                        }
                                    }
                                    Text {
                                        visible: buyerRow.caresAbout !== ""
                                        width: buyerRow.width - roleText.implicitWidth - 26
                                        topPadding: 3
                                        text: buyerRow.caresAbout
                                        font: Theme.app(13)
                                        color: Theme.phShellDim
                                        wrapMode: Text.WordWrap
                                    }
                                }
                            }
                            Column {
                                visible: vm.industries.count > 0
                                width: parent.width
                                spacing: 6
                                Text {
                                    text: qsTr("Industries")
                                    font: Theme.app(11)
                                    color: Theme.phShellLabel
                                }
                                PHFlowTagList {
                                    items: vm.industries
                                }
                            }
                        }
                    }

                    ConfirmSection {
                        title: qsTr("Up against")
                        icon: "flag.2.crossed"
                        count: vm.competitors.count

                        Column {
                            width: parent.width
                            spacing: 10
                            Repeater {
                                model: vm.competitors
                                Item {
                                    id: rival
                                    required property string name
                                    objectName: "competitor:" + name
                                    width: parent.width
                                    height: 24
                                    BrandLogoView {
                                        id: rivalLogo
                                        name: rival.name
                                        size: 24
                                        cornerRadius: 5
                                    }
                                    Text {
                                        x: 33
                                        width: parent.width - 33 - 30
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: rival.name
                                        font: Theme.app(14)
                                        color: Theme.phShellBright
                                        elide: Text.ElideRight
                                    }
                                    PHPlainButton {
                                        accessibleName: qsTr("Remove %1").arg(rival.name)
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 22
                                        height: 22
                                        onClicked: vm.removeCompetitor(rival.name)
                                        SymbolIcon {
                                            anchors.centerIn: parent
                                            name: "xmark"
                                            size: 10
                                            color: Theme.phShellLabel
                                        }
                                    }
                                }
                            }
                            Text {
                                visible: vm.competitors.count === 0
                                width: parent.width
                                text: qsTr("No rivals found yet. Name one and we listen for it by name from your first call.")
                                font: Theme.app(13)
                                color: Theme.phShellDim
                                wrapMode: Text.WordWrap
                            }
                            Rectangle {
                                width: parent.width
                                height: 40
                                radius: 10
                                color: Theme.phInputRow
                                TextInput {
                                    id: rivalField
                                    objectName: "competitorField"
                                    x: 12
                                    width: parent.width - 24 - addButton.width - 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: vm.newCompetitor
                                    font: Theme.app(14)
                                    color: Theme.phShellBright
                                    clip: true
                                    selectByMouse: true
                                    activeFocusOnTab: true
                                    Accessible.name: qsTr("Add a competitor")
                                    onTextEdited: vm.newCompetitor = text
                                    onAccepted: vm.addCompetitor()
                                    Text {
                                        visible: rivalField.text === ""
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: qsTr("Add a rival")
                                        font: Theme.app(14)
                                        color: Theme.phShellDim
                                    }
                                }
                                PHPlainButton {
                                    id: addButton
                                    accessibleName: qsTr("Add")
                                    enabled: vm.canAddCompetitor
                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: addText.implicitWidth
                                    height: addText.implicitHeight + 4
                                    onClicked: vm.addCompetitor()
                                    Text {
                                        id: addText
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: qsTr("Add")
                                        font: Theme.app(13, Font.Medium)
                                        color: vm.canAddCompetitor ? Theme.phAccent : Theme.phShellDim
                                    }
                                }
                            }
                            Text {
                                objectName: "competitorsHeld"
                                visible: vm.competitorEditsHeld
                                width: parent.width
                                text: qsTr("We save your changes here as soon as the full analysis is in.")
                                font: Theme.app(13)
                                color: Theme.phShellMuted
                                wrapMode: Text.WordWrap
                            }
                            Text {
                                width: parent.width
                                text: qsTr("We listen for these by name. When one comes up on a call you get the contrast, not a warning.")
                                font: Theme.app(13)
                                color: Theme.phShellLabel
                                wrapMode: Text.WordWrap
                            }
                        }
                    }

                    ConfirmSection {
                        title: qsTr("How you win")
                        icon: "target"
                        count: vm.winCount

                        ConfirmEmpty {
                            visible: !vm.hasWinContent
                            text: qsTr("We have not found what sets you apart. This is what we reach for when a prospect pushes back on price.")
                            action: qsTr("Add a differentiator")
                            onFix: vm.editOverview()
                        }
                        Column {
                            visible: vm.hasWinContent
                            width: parent.width
                            spacing: 12
                            Repeater {
                                model: vm.wins
                                Column {
                                    id: win
                                    required property string challenge
                                    required property string solution
                                    width: parent.width
                                    spacing: 3
                                    Text {
                                        width: parent.width
                                        text: win.challenge
                                        font: Theme.app(13, Font.DemiBold)
                                        color: Theme.phShellBright
                                        wrapMode: Text.WordWrap
                                    }
                                    Text {
                                        visible: win.solution !== ""
                                        width: parent.width
                                        text: win.solution
                                        font: Theme.app(13)
                                        color: Theme.phShellDim
                                        wrapMode: Text.WordWrap
                                    }
                                }
                            }
                            PHFlowTagList {
                                visible: vm.wins.count === 0 && vm.pains.count > 0
                                items: vm.pains
                            }
                            PHFlowTagList {
                                visible: vm.wins.count === 0 && vm.features.count > 0
                                items: vm.features
                            }
                        }
                    }
                    Item {
                        width: 1
                        height: 12
                    }
                }
            }

            Text {
                objectName: "confirmError"
                visible: vm.error !== ""
                Layout.fillWidth: true
                Layout.topMargin: 10
                text: vm.error
                font: Theme.app(13)
                color: Theme.phError
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            OnboardingFinishButton {
                objectName: "confirmFinishButton"
                Layout.fillWidth: true
                Layout.topMargin: 14
                Layout.bottomMargin: 22
                title: vm.finishLabel
                enabled: vm.canFinish
                onClicked: vm.finish()
            }
        }
    }
}
