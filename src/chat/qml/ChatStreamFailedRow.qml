import QtQuick
import Parleyhound.Design

// Why a streamed answer stopped short, and its "Retry" button.
Item {
    id: root

    property string message

    signal retry

    objectName: "chatStreamFailedRow"
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 4

    Row {
        id: row

        y: 4
        spacing: 10

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "wifi.exclamationmark"
            size: 13
            color: Theme.phShellDim
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(80, root.width - 120))
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.app(12)
            color: Theme.phShellDim
        }
        PHPlainButton {
            objectName: "chatRetryButton"
            anchors.verticalCenter: parent.verticalCenter
            width: retryLabel.implicitWidth + 8
            height: 24
            accessibleName: retryLabel.text
            onClicked: root.retry()

            Text {
                id: retryLabel

                anchors.centerIn: parent
                text: qsTr("Retry")
                font: Theme.app(12, Font.DemiBold)
                color: Theme.phShellBright
            }
        }
    }
}
