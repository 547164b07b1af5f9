import QtQuick
import Parleyhound.Design

// One row of the enrolment review: the names heard, a word to teach (with
// its button), a taught word, a name not caught, or the microphone check.
Item {
    id: root

    required property int index
    required property string kind
    required property string lead
    required property string name
    required property string tail
    required property string problem
    signal teach(int row)

    readonly property bool teachCard: kind === "teach"
    readonly property string iconName: kind === "teach" ? "sparkles"
                                     : kind === "missed" ? "arrow.clockwise" : "checkmark.circle.fill"
    readonly property color iconColour: kind === "summary" ? Theme.phSuccess
                                      : kind === "taught" ? Theme.phAccent
                                      : kind === "missed" ? Theme.phShellDim : Theme.phShellBright

    objectName: "reviewRow" + index
    implicitHeight: kind === "micCheck" ? micLine.implicitHeight : content.implicitHeight + 24

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    Text {
        id: micLine
        objectName: "micCheckLine"
        visible: root.kind === "micCheck"
        width: parent.width
        text: root.lead
        font: Theme.app(14)
        color: Theme.phSuccessText
        wrapMode: Text.WordWrap
    }

    Rectangle {
        visible: root.kind !== "micCheck"
        anchors.fill: parent
        radius: 14
        color: root.teachCard ? Theme.phShellCard : "transparent"
    }

    Item {
        id: content
        visible: root.kind !== "micCheck"
        x: 16
        y: 12
        width: parent.width - 32
        implicitHeight: Math.max(rowText.implicitHeight + (problemText.visible ? problemText.implicitHeight + 4 : 0), 22)

        SymbolIcon {
            id: icon
            y: 1
            name: root.iconName
            color: root.iconColour
            size: 17
        }
        Text {
            id: rowText
            objectName: "rowText"
            x: 22 + 12
            width: content.width - x - (teachButton.visible ? teachButton.width + 8 : 0)
            textFormat: Text.StyledText
            wrapMode: Text.WordWrap
            font: Theme.app(15)
            color: Theme.phShellMuted
            text: root.escaped(root.lead)
                  + (root.name.length > 0
                     ? "<font color=\"" + (root.kind === "missed" ? Theme.phShellMuted : Theme.phShellBright) + "\"><b>"
                       + root.escaped(root.name) + "</b></font>" : "")
                  + root.escaped(root.tail)
        }
        Text {
            id: problemText
            objectName: "problem"
            visible: root.problem.length > 0
            x: rowText.x
            y: rowText.height + 4
            width: rowText.width
            text: root.problem
            font: Theme.app(13)
            color: Theme.phError
            wrapMode: Text.WordWrap
        }
        PHPlainButton {
            id: teachButton
            objectName: "teachButton"
            visible: root.teachCard
            x: content.width - width
            width: teachLabel.implicitWidth
            height: teachLabel.implicitHeight
            accessibleName: teachLabel.text
            onClicked: root.teach(root.index)

            Text {
                id: teachLabel
                text: qsTr("Teach it")
                font: Theme.app(14, Font.DemiBold)
                color: Theme.phShellBright
            }
        }
    }
}
