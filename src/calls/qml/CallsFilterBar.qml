import QtQuick
import QtQuick.Controls
import Parleyhound.Calls
import Parleyhound.Design

// The filter bar under the search: the date chip with its popover, the
// source, account and person menus, and "Clear" while a filter is set.
Item {
    id: bar

    // A stand-in until the list's state is bound.
    property CallsViewState viewState: CallsViewState {}

    // The chips wrap onto a second line when the column is narrow.
    implicitHeight: Math.max(24, chips.implicitHeight)

    Flow {
        id: chips
        width: bar.width - (clearButton.visible ? clearButton.width + 6 : 0)
        spacing: 6

        CallsFilterChip {
            id: dateChip
            objectName: "filterDate"
            symbol: "calendar"
            text: bar.viewState.dateLabel
            active: bar.viewState.dateActive
            tip: qsTr("Filter by date")
            onClicked: datePopup.open()
        }
        CallsFilterChip {
            id: sourceChip
            objectName: "filterSource"
            symbol: "tray.full"
            text: bar.viewState.sourceLabel
            active: bar.viewState.source !== 0
            tip: qsTr("Filter by where the call lives")
            onClicked: sourceMenu.popup(sourceChip, 0, sourceChip.height)
        }
        CallsFilterChip {
            id: accountChip
            objectName: "filterAccount"
            visible: bar.viewState.accounts.count > 0
            symbol: "building.2"
            text: bar.viewState.account.length > 0 ? bar.viewState.account : qsTr("Account")
            active: bar.viewState.account.length > 0
            tip: qsTr("Filter by account")
            onClicked: accountMenu.popup(accountChip, 0, accountChip.height)
        }
        CallsFilterChip {
            id: personChip
            objectName: "filterPerson"
            visible: bar.viewState.people.count > 0
            symbol: "person"
            text: bar.viewState.participant.length > 0 ? bar.viewState.participant : qsTr("Person")
            active: bar.viewState.participant.length > 0
            tip: qsTr("Filter by person")
            onClicked: personMenu.popup(personChip, 0, personChip.height)
        }
    }

    PHPlainButton {
        id: clearButton
        objectName: "filterClear"
        anchors.right: parent.right
        anchors.top: parent.top
        visible: bar.viewState.filterActive
        width: clearText.implicitWidth
        height: 24
        accessibleName: qsTr("Clear")
        onClicked: bar.viewState.clearFilter()
        Text {
            id: clearText
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Clear")
            font: Theme.app(11)
            color: Theme.phShellDim
        }
    }

    component CheckItem: MenuItem {
        id: item
        property bool checkedMark
        icon.source: checkedMark ? Icons.source("checkmark", Theme.phShellBright) : ""
    }

    // The three sources, in the order of their labels.
    component SourceItem: CheckItem {
        required property int source
        objectName: "source:" + source
        text: bar.viewState.sourceLabels[source]
        checkedMark: bar.viewState.source === source
        onTriggered: bar.viewState.chooseSource(source)
    }
    Menu {
        id: sourceMenu
        objectName: "sourceMenu"
        SourceItem {
            source: 0
        }
        SourceItem {
            source: 1
        }
        SourceItem {
            source: 2
        }
    }

    Menu {
        id: accountMenu
        objectName: "accountMenu"
        CheckItem {
            objectName: "account:any"
            text: qsTr("Any account")
            onTriggered: bar.viewState.chooseAccount("")
        }
        MenuSeparator {}
    }
    MenuRows {
        menu: accountMenu
        first: 2
        model: bar.viewState.accounts
        item: Component {
            CheckItem {
                required property int index
                required property var row
                objectName: "account:" + row.text
                text: row.text
                checkedMark: row.checked
                onTriggered: bar.viewState.chooseAccount(row.text)
            }
        }
    }

    Menu {
        id: personMenu
        objectName: "personMenu"
        CheckItem {
            objectName: "person:any"
            text: qsTr("Any person")
            onTriggered: bar.viewState.chooseParticipant("")
        }
        MenuSeparator {}
    }
    MenuRows {
        menu: personMenu
        first: 2
        model: bar.viewState.people
        item: Component {
            CheckItem {
                required property int index
                required property var row
                objectName: "person:" + row.text
                text: row.text
                checkedMark: row.checked
                onTriggered: bar.viewState.chooseParticipant(row.text)
            }
        }
    }

    Popup {
        id: datePopup
        objectName: "datePopup"
        parent: dateChip
        y: dateChip.height + 4
        width: 220
        padding: 12
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        Column {
            width: parent.width
            spacing: 8

            Repeater {
                model: bar.viewState.presetLabels
                delegate: PHPlainButton {
                    required property int index
                    required property string modelData
                    objectName: "preset:" + index
                    width: parent.width
                    height: 20
                    accessibleName: modelData
                    onClicked: {
                        bar.viewState.choosePreset(index)
                        datePopup.close()
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData
                        font: Theme.app(12)
                        color: Theme.phShellBody
                    }
                    SymbolIcon {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: bar.viewState.preset === parent.index
                        name: "checkmark"
                        size: 10
                        color: Theme.phShellBody
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.phHairSoft
            }
            // The compact date picker: a field with the date, which opens
            // the month below it; its arrow keys step a day.
            Item {
                width: parent.width
                height: 24
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("On a day")
                    font: Theme.app(12)
                    color: Theme.phShellBody
                }
                PHPlainButton {
                    id: dayField
                    objectName: "dayField"
                    anchors.right: parent.right
                    width: dayText.implicitWidth + 16
                    height: 22
                    focusRadius: 6
                    accessibleName: qsTr("On a day") + " " + bar.viewState.pickerDateText
                    onClicked: {
                        calendar.month = bar.viewState.pickerMonth
                        calendar.year = bar.viewState.pickerYear
                        calendar.open = !calendar.open
                    }
                    Keys.onUpPressed: bar.viewState.stepDay(1)
                    Keys.onDownPressed: bar.viewState.stepDay(-1)
                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: calendar.open ? Theme.phCardInner : "transparent"
                        border.width: 1
                        border.color: Theme.phHairSoft
                    }
                    Text {
                        id: dayText
                        anchors.centerIn: parent
                        text: bar.viewState.pickerDateText
                        font: Theme.app(12)
                        color: Theme.phShellBody
                    }
                }
            }
            Column {
                id: calendar
                objectName: "dayCalendar"
                property bool open: false
                property int month: bar.viewState.pickerMonth
                property int year: bar.viewState.pickerYear
                function shift(by) {
                    let m = month + by
                    let y = year
                    if (m < 0) { m = 11; y -= 1 }
                    if (m > 11) { m = 0; y += 1 }
                    month = m
                    year = y
                }
                visible: open
                width: parent.width
                spacing: 4
                Row {
                    width: parent.width
                    PHPlainButton {
                        objectName: "monthBack"
                        width: 20
                        height: 20
                        accessibleName: qsTr("Previous month")
                        onClicked: calendar.shift(-1)
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "chevron.left"
                            size: 10
                            color: Theme.phShellBody
                        }
                    }
                    Text {
                        width: parent.width - 40
                        horizontalAlignment: Text.AlignHCenter
                        text: grid.title
                        font: Theme.app(12)
                        color: Theme.phShellBody
                    }
                    PHPlainButton {
                        objectName: "monthForward"
                        width: 20
                        height: 20
                        accessibleName: qsTr("Next month")
                        onClicked: calendar.shift(1)
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "chevron.right"
                            size: 10
                            color: Theme.phShellBody
                        }
                    }
                }
                MonthGrid {
                    id: grid
                    objectName: "dayGrid"
                    width: parent.width
                    month: calendar.month
                    year: calendar.year
                    font: Theme.app(11)
                    onClicked: date => {
                        bar.viewState.chooseDay(date)
                        calendar.open = false
                        dayField.forceActiveFocus()
                    }
                    delegate: Text {
                        required property var model
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        opacity: model.month === grid.month ? 1 : 0.35
                        text: model.day
                        font: grid.font
                        color: Theme.phShellBody
                        Rectangle {
                            anchors.centerIn: parent
                            width: Math.min(parent.width, parent.height)
                            height: width
                            radius: width / 2
                            z: -1
                            color: Theme.phCardInner
                            border.width: 1
                            border.color: Theme.phHair
                            visible: model.year === bar.viewState.pickerYear
                                && model.month === bar.viewState.pickerMonth && model.day === bar.viewState.pickerDay
                        }
                    }
                }
            }
        }
    }
}
