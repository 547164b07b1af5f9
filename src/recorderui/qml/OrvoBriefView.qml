import QtQuick
import Parleyhound.Design
import Parleyhound.RecorderUI

// The pre-meeting brief: which meeting this is with the company and when the
// last one was, the open threads (a tap on the circle resolves one), the
// handled ones behind a collapsed "Handled (n)", the last recap lines, the
// people who usually attend and the agenda. Thread states are the store's.
Column {
    id: view

    // An OrvoBriefCard.
    property var card: null
    property bool handledExpanded: false

    spacing: 10

    Row {
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "clock.arrow.circlepath"
            color: Theme.phAccent
            size: 11
        }
        Text {
            objectName: "briefHeading"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, view.width - 16)
            text: view.card ? view.card.heading : ""
            textFormat: Text.PlainText
            font: Theme.app(12, Font.DemiBold)
            color: Theme.phShellBright
            elide: Text.ElideRight
        }
    }

    Column {
        objectName: "openSection"
        visible: view.card !== null && view.card.openCount > 0
        width: parent.width
        spacing: 5
        OrvoBriefSectionTitle { text: qsTr("OPEN THREADS") }
        OrvoBriefThreadList {
            objectName: "openThreads"
            width: parent.width
            model: view.card ? view.card.openThreads : null
            onToggled: id => view.card.resolve(id)
        }
    }

    Column {
        objectName: "handledSection"
        visible: view.card !== null && view.card.handledCount > 0
        width: parent.width
        spacing: 5
        OrvoPressStyle {
            objectName: "handledToggle"
            Accessible.name: handledLabel.text
            onClicked: view.handledExpanded = !view.handledExpanded
            Row {
                spacing: 5
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: view.handledExpanded ? "chevron.down" : "chevron.right"
                    color: Theme.phShellDim
                    size: 8
                }
                Text {
                    id: handledLabel
                    objectName: "handledLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Handled (%1)").arg(view.card ? view.card.handledCount : 0)
                    font: Theme.tracked(Theme.app(9, Font.Bold), 0.6)
                    color: Theme.phShellDim
                }
            }
        }
        Item {
            objectName: "handledRows"
            width: parent.width
            height: view.handledExpanded ? handledList.height : 0
            visible: height > 0
            clip: true
            Behavior on height {
                NumberAnimation { duration: OrvoMotion.widgetDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: OrvoMotion.widgetCurve }
            }
            OrvoBriefThreadList {
                id: handledList
                objectName: "handledThreads"
                width: parent.width
                model: view.card ? view.card.handledThreads : null
                onToggled: id => view.card.reopen(id)
            }
        }
    }

    Column {
        objectName: "recapSection"
        visible: view.card !== null && view.card.recap.count > 0
        width: parent.width
        spacing: 5
        OrvoBriefSectionTitle { text: qsTr("LAST TIME") }
        Repeater {
            model: view.card ? view.card.recap : null
            Row {
                id: recapRow
                required property string text
                width: parent.width
                spacing: 6
                Item {
                    width: 3
                    height: 9
                    Rectangle { y: 6; width: 3; height: 3; radius: 1.5; color: Theme.phShellDim }
                }
                Text {
                    width: recapRow.width - 9
                    text: recapRow.text
                    textFormat: Text.PlainText
                    font: Theme.app(11)
                    color: Theme.phShellMuted
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }

    Column {
        objectName: "peopleSection"
        visible: view.card !== null && view.card.people.count > 0
        spacing: 5
        OrvoBriefSectionTitle { text: qsTr("PEOPLE") }
        Row {
            spacing: 6
            Repeater {
                model: view.card ? view.card.people : null
                Rectangle {
                    id: person
                    required property string name
                    required property string count
                    required property bool isNew
                    objectName: "person:" + name
                    implicitWidth: personRow.implicitWidth + 14
                    implicitHeight: personRow.implicitHeight + 6
                    width: implicitWidth
                    height: implicitHeight
                    radius: height / 2
                    color: Theme.fill
                    Row {
                        id: personRow
                        anchors.centerIn: parent
                        spacing: 4
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: person.isNew ? person.name : person.name + " · " + person.count
                            textFormat: Text.PlainText
                            font: Theme.app(10, Font.Medium)
                            color: Theme.phShellBody
                        }
                        Text {
                            objectName: "newChip"
                            visible: person.isNew
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("NEW")
                            font: Theme.tracked(Theme.app(8, Font.Bold), 0.3)
                            color: Theme.phSuccess
                        }
                    }
                }
            }
        }
    }

    Text {
        objectName: "agenda"
        visible: view.card !== null && view.card.hasAgenda
        width: parent.width
        text: view.card ? view.card.agenda : ""
        textFormat: Text.PlainText
        font: Theme.app(11, Font.Medium)
        color: Theme.phShellMuted
        elide: Text.ElideRight
    }
}
