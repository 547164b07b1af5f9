import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// One stored capture in the work memory pane: a summary line (the window's
// title, the application, the length, the site and the redaction chips, the
// time) that opens and closes the row, and while open the captured text in
// a scrolling box of at most 260 points with "Delete this capture" below.
// The row holds no state: the pane says whether it is open and acts on its
// two signals.
Item {
    id: root

    property string title
    property string appName
    property string characters
    property string domain
    property string captureText
    property string time
    property string capturedOn
    property bool isExpanded: false
    // The redaction chips' labels (role "text").
    property var redactions: null

    signal toggle
    signal deleteRequested

    implicitWidth: 420
    implicitHeight: body.implicitHeight + 24

    Column {
        id: body
        x: 18
        y: 12
        width: root.width - 36
        spacing: 0

        PHPlainButton {
            id: summary
            objectName: "captureSummary"
            width: parent.width
            height: summaryRow.implicitHeight
            accessibleName: root.title
            focusRadius: 6
            onClicked: root.toggle()

            Item {
                id: summaryRow
                width: parent.width
                implicitHeight: Math.max(summaryColumn.implicitHeight, timeText.implicitHeight)

                SymbolIcon {
                    id: chevron
                    y: 3
                    name: root.isExpanded ? "chevron.down" : "chevron.right"
                    size: 10
                    color: Theme.phShellMuted
                }
                Column {
                    id: summaryColumn
                    x: chevron.width + 12
                    width: Math.max(0, summaryRow.width - x - 8 - timeText.implicitWidth)
                    spacing: 3

                    Text {
                        objectName: "captureTitle"
                        width: parent.width
                        text: root.title
                        font: Theme.app(13, Font.Medium)
                        color: Theme.phShellBright
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Row {
                        objectName: "captureMeta"
                        width: parent.width
                        spacing: 6

                        Text {
                            text: root.appName
                            font: Theme.app(11)
                            color: Theme.phShellMuted
                        }
                        Text {
                            text: "·"
                            font: Theme.app(11)
                            color: Theme.phShellMuted
                        }
                        Text {
                            objectName: "captureCharacters"
                            text: root.characters
                            font: Theme.app(11)
                            color: Theme.phShellMuted
                        }
                        Text {
                            visible: root.domain !== ""
                            text: "·"
                            font: Theme.app(11)
                            color: Theme.phShellMuted
                        }
                        Text {
                            objectName: "captureDomain"
                            visible: root.domain !== ""
                            text: root.domain
                            font: Theme.app(11)
                            color: Theme.phShellMuted
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    Flow {
                        objectName: "captureChips"
                        width: parent.width
                        spacing: 6
                        topPadding: 2
                        visible: chipRepeater.count > 0

                        Repeater {
                            id: chipRepeater
                            model: root.redactions

                            delegate: Rectangle {
                                required property string text

                                objectName: "redactionChip"
                                width: chipLabel.implicitWidth + 12
                                height: chipLabel.implicitHeight + 4
                                radius: 6
                                color: Theme.phShellContent

                                Text {
                                    id: chipLabel
                                    anchors.centerIn: parent
                                    text: parent.text
                                    font: Theme.app(10, Font.Medium)
                                    color: Theme.phShellBright
                                }
                            }
                        }
                    }
                }
                Text {
                    id: timeText
                    objectName: "captureTime"
                    anchors.right: parent.right
                    text: root.time
                    font: Theme.app(11)
                    color: Theme.phShellMuted
                }
            }
        }

        // Built only while open: a long text is laid out only then.
        Loader {
            objectName: "captureDetail"
            width: parent.width
            active: root.isExpanded
            visible: active

            sourceComponent: Column {
                width: parent ? parent.width : 0
                topPadding: 10
                spacing: 8

                Rectangle {
                    width: parent.width
                    height: Math.min(260, captureBody.implicitHeight)
                    radius: 8
                    color: Theme.phShellContent
                    clip: true

                    Flickable {
                        id: textScroller
                        objectName: "captureTextScroller"
                        anchors.fill: parent
                        contentWidth: width
                        contentHeight: captureBody.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true

                        ScrollBar.vertical: ScrollBar {
                            policy: textScroller.contentHeight > textScroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                        }

                        TextEdit {
                            id: captureBody
                            objectName: "captureText"
                            width: textScroller.width
                            padding: 10
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            text: root.captureText.length > 0 ? root.captureText : qsTr("This capture is empty.")
                            font.family: "monospace"
                            font.pixelSize: 11
                            color: Theme.phShellBody
                            selectionColor: Theme.phAccent
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: Math.max(capturedOnText.implicitHeight, deleteButton.height)

                    Text {
                        id: capturedOnText
                        objectName: "captureTrigger"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.capturedOn
                        font: Theme.app(11)
                        color: Theme.phShellMuted
                    }
                    PHPlainButton {
                        id: deleteButton
                        objectName: "deleteCapture"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: deleteLabel.implicitWidth
                        height: deleteLabel.implicitHeight + 4
                        accessibleName: qsTr("Delete this capture")
                        onClicked: root.deleteRequested()

                        Text {
                            id: deleteLabel
                            y: 2
                            text: qsTr("Delete this capture")
                            font: Theme.app(11, Font.Medium)
                            color: Theme.phError
                        }
                    }
                }
            }
        }
    }
}
