import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parleyhound.Design

// One knowledge file: its name, whether it is indexed, when it was added, and
// the trash button.
ShellRow {
    id: root

    property string displayName
    property bool isIndexed
    property string createdText

    signal deleteRequested

    rowHeight: 52

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Rectangle {
            implicitWidth: 28
            implicitHeight: 28
            radius: 8
            color: Theme.alpha(Theme.phShellBright, 0.18)

            SymbolIcon {
                anchors.centerIn: parent
                name: "doc.text"
                size: 13
                color: Theme.phShellBright
            }
        }
        Text {
            objectName: "knowledgeRowName"
            Layout.fillWidth: true
            text: root.displayName
            font: Theme.app(13, Font.Medium)
            color: Theme.phShellBright
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }
    Row {
        Layout.preferredWidth: 120
        spacing: 6

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 5
            height: 5
            radius: 2.5
            color: root.isIndexed ? Theme.phShellBright : Theme.phShellChevron
        }
        Text {
            objectName: "knowledgeRowStatus"
            text: root.isIndexed ? qsTr("Indexed") : qsTr("Not indexed")
            font: Theme.app(12)
            color: Theme.phShellBody
        }
    }
    Text {
        Layout.preferredWidth: 120
        text: root.createdText
        font: Theme.appDigits(12)
        color: Theme.phShellDim
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Item {
        Layout.preferredWidth: 34
        implicitHeight: 26

        PHPlainButton {
            id: trash
            objectName: "knowledgeRowDelete"
            anchors.right: parent.right
            width: 26
            height: 26
            focusRadius: 6
            accessibleName: qsTr("Delete from your knowledge base")
            onClicked: root.deleteRequested()
            ToolTip.visible: containsMouse
            ToolTip.delay: 600
            ToolTip.text: accessibleName

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: trash.containsMouse ? Theme.alpha(Theme.phError, 0.14) : Theme.alpha(Theme.phError, 0)

                Behavior on color {
                    ColorAnimation {
                        duration: 140
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1]
                    }
                }
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: "trash"
                size: 12
                color: trash.containsMouse ? Theme.phError : Theme.phShellChevron
            }
        }
    }
}
