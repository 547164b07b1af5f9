import QtQuick
import QtQuick.Controls
import Parleyhound.Brief
import Parleyhound.Dashboard
import Parleyhound.Design

// "Who are you calling?": a live-coached call without a calendar meeting.
// The prospect's name (required), the company website, notes and the
// research switch; the primary button hides the dialog and starts the call.
Rectangle {
    id: root

    property AppShell shell
    // Whether the primary button starts the call (a preview's dialog starts
    // none: it only dismisses).
    property bool startsCall: true

    function dismiss() {
        if (root.shell)
            root.shell.dashState.showNewCall = false;
    }
    function submit() {
        if (!form.canSubmit)
            return;
        root.dismiss();
        if (root.startsCall)
            form.submit();
    }
    // Each showing starts empty with research on; the first field takes the
    // keyboard.
    function focusFirstAction() {
        root.nameField.text = "";
        root.websiteField.text = "";
        notes.text = "";
        form.aiResearch = true;
        root.nameField.forceActiveFocus();
    }

    component Field: Column {
        id: field
        property string label
        property alias text: input.text
        property alias placeholder: input.placeholderText
        property alias input: input
        property string inputName
        width: parent ? parent.width : 0
        spacing: 6
        Text {
            text: field.label
            font: Theme.app(14)
            color: Theme.phShellBody
        }
        Item {
            width: parent.width
            height: 50
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: 15
                color: "transparent"
                border.width: 2
                border.color: Theme.inkTertiary
                opacity: input.activeFocus ? 1 : 0
            }
            TextField {
                id: input
                objectName: field.inputName
                anchors.fill: parent
                leftPadding: 16
                rightPadding: 16
                font: Theme.app(16)
                color: Theme.phShellBright
                placeholderTextColor: Theme.phShellDim
                background: Rectangle {
                    radius: 12
                    color: Theme.phCardInner
                }
            }
        }
    }

    objectName: "newCallModal"
    implicitWidth: 560
    implicitHeight: page.implicitHeight
    radius: 16
    color: Theme.phShellCard
    clip: true

    NewCallForm {
        id: form
        objectName: "newCallForm"
        prospectName: root.nameField.text
        companyWebsite: root.websiteField.text
        contextText: notes.text
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: page
            x: 32
            width: root.width - 64
            topPadding: 32
            bottomPadding: 28
            spacing: 16

            Column {
                spacing: 4
                Text {
                    text: qsTr("Who are you calling?")
                    font.family: "Newsreader"
                    font.pixelSize: 20
                    font.bold: true
                    color: Theme.phShellBright
                }
                Text {
                    width: page.width
                    wrapMode: Text.Wrap
                    text: qsTr("Add context about your prospect and we'll prepare you with AI research.")
                    font: Theme.app(14)
                    color: Theme.phShellDim
                }
            }

            Rectangle {
                width: page.width
                height: card.implicitHeight + 40
                radius: 16
                color: Theme.phShellCard
                border.width: 1
                border.color: Theme.phHair

                Column {
                    id: card
                    x: 24
                    y: 20
                    width: parent.width - 48
                    spacing: 20

                    Field {
                        id: nameFieldBox
                        label: qsTr("Prospect Name")
                        placeholder: qsTr("e.g. Jordan Avery")
                        inputName: "prospectName"
                    }
                    Field {
                        id: websiteFieldBox
                        label: qsTr("Company Website")
                        placeholder: qsTr("acme.com")
                        inputName: "companyWebsite"
                    }
                    Column {
                        width: card.width
                        spacing: 6
                        Text {
                            text: qsTr("Additional Context")
                            font: Theme.app(14)
                            color: Theme.phShellBody
                        }
                        Rectangle {
                            width: parent.width
                            height: 100
                            radius: 12
                            color: Theme.phCardInner
                            ScrollView {
                                anchors.fill: parent
                                TextArea {
                                    id: notes
                                    objectName: "contextText"
                                    leftPadding: 12
                                    rightPadding: 12
                                    topPadding: 10
                                    bottomPadding: 10
                                    wrapMode: TextEdit.Wrap
                                    font: Theme.app(16)
                                    color: Theme.phShellBright
                                    placeholderText: qsTr("Any notes or context for this call...")
                                    placeholderTextColor: Theme.phShellDim
                                    background: null
                                }
                            }
                        }
                    }
                    Rectangle {
                        width: card.width
                        height: research.implicitHeight + 32
                        radius: 12
                        color: Theme.phCardInner
                        Column {
                            id: research
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 32 - 56
                            spacing: 3
                            Text {
                                text: qsTr("AI Pre-Call Research")
                                font: Theme.app(16, Font.Medium)
                                color: Theme.phShellBright
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: qsTr("Analyze the company website and prepare talking points, pain points, and an opener")
                                font: Theme.app(12)
                                color: Theme.phShellBody
                            }
                        }
                        PHPlainButton {
                            objectName: "researchSwitch"
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 22
                            focusRadius: 11
                            accessibleName: qsTr("AI Pre-Call Research")
                            Accessible.checkable: true
                            Accessible.checked: form.aiResearch
                            onClicked: form.aiResearch = !form.aiResearch
                            Rectangle {
                                anchors.fill: parent
                                radius: 11
                                color: form.aiResearch ? Theme.phAccent : Theme.fillHover
                                Rectangle {
                                    y: 2
                                    x: form.aiResearch ? parent.width - width - 2 : 2
                                    width: 18
                                    height: 18
                                    radius: 9
                                    color: Theme.phCard
                                    Behavior on x {
                                        NumberAnimation {
                                            duration: 150
                                            easing.type: Easing.Bezier
                                            easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1]
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Row {
                topPadding: 4
                anchors.right: parent.right
                spacing: 16
                PHPlainButton {
                    objectName: "newCallCancel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: cancelText.implicitWidth
                    height: cancelText.implicitHeight
                    accessibleName: cancelText.text
                    onClicked: root.dismiss()
                    Text {
                        id: cancelText
                        text: qsTr("Cancel")
                        font: Theme.app(16)
                        color: Theme.phShellBody
                    }
                }
                PHPlainButton {
                    objectName: "newCallSubmit"
                    width: 200
                    height: 48
                    enabled: form.canSubmit
                    accessibleName: form.primaryLabel
                    onClicked: root.submit()
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: form.canSubmit ? Theme.ink : Theme.alpha(Theme.ink, 0.5)
                    }
                    Text {
                        anchors.centerIn: parent
                        text: form.primaryLabel
                        font: Theme.app(16)
                        color: "white"
                    }
                }
            }
        }
    }

    // The fields' inputs by name, for the form's bindings.
    readonly property TextField nameField: nameFieldBox.input
    readonly property TextField websiteField: websiteFieldBox.input
}
