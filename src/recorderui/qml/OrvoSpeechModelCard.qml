import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// The speech model of the Meeting capture page: the model in use, the
// download's progress while it runs, its failure with Retry, or, with no
// model yet, what the first recording does and a way to fetch it now.
ShellCard {
    id: card

    // The model manager (RecorderUi.models); none shows nothing to act on.
    property var models: null

    readonly property bool downloading: models !== null && models.isUpgrading
    readonly property bool failed: models !== null && !downloading && models.upgradeError.length > 0
    readonly property bool present: models !== null && models.hasModel

    objectName: "speechModelCard"

    RowLayout {
        width: parent.width
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            radius: 8
            color: Theme.alpha(Theme.phShellBright, 0.16)

            SymbolIcon {
                anchors.centerIn: parent
                name: card.failed ? "exclamationmark.circle" : "waveform"
                size: 12
                color: card.failed ? Theme.phShellBody : Theme.phShellBright
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3

            Text {
                objectName: "speechModelTitle"
                Layout.fillWidth: true
                text: card.present && card.models
                      ? qsTr("English speech model · %1").arg(card.models.activeModel)
                      : qsTr("English speech model")
                font: Theme.app(13, Font.Medium)
                color: Theme.phShellBright
            }
            Text {
                objectName: "speechModelBody"
                Layout.fillWidth: true
                text: {
                    if (!card.models)
                        return "";
                    if (card.downloading)
                        return card.models.progressText;
                    if (card.failed)
                        return card.models.upgradeError;
                    if (card.present)
                        return qsTr("Transcribes on this computer. Nothing you say leaves it.");
                    return qsTr("Not on this computer yet. The first recording downloads it (about 148 MB) and transcribes once it is in place.");
                }
                font: Theme.app(12)
                color: Theme.phShellLabel
                lineHeight: 1.15
                wrapMode: Text.Wrap
            }
            PHDetailsLink {
                objectName: "speechModelDetails"
                Layout.fillWidth: true
                Layout.topMargin: 2
                visible: card.failed && details.length > 0
                details: card.models ? card.models.upgradeErrorDetails : ""
                fontSize: 12
                textColor: Theme.phShellLabel
                linkColor: Theme.phShellBright
            }
            Rectangle {
                objectName: "speechModelProgress"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: card.downloading
                implicitHeight: 4
                radius: 2
                color: Theme.alpha(Theme.phShellBright, 0.12)

                Rectangle {
                    width: parent.width * (card.models ? card.models.percent : 0) / 100
                    height: parent.height
                    radius: 2
                    color: Theme.phAccent
                }
            }
            Text {
                objectName: "speechModelAction"
                Layout.topMargin: 2
                visible: card.failed || (!card.present && !card.downloading && card.models !== null)
                text: card.failed ? qsTr("Retry") : qsTr("Download now")
                font: Theme.app(12, Font.Medium)
                color: Theme.phShellBright
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: card.models.retry()

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.models.retry()
                }
            }
        }
    }
}
