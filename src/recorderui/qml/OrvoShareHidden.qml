import QtQuick
import Parleyhound.Design

// Stands in for the expanded card while the user hides the widget's content
// from screen sharing: no transcript, only that the recording goes on. (On
// X11 the window itself cannot be kept out of a capture; this placeholder is
// what keeps the transcript off the screen.)
PHGlassContainer {
    id: hidden

    property string elapsed
    property bool awaitingSpeech: false
    property string modelLine
    property bool modelFailed: false

    radius: 20

    Item {
        width: row.implicitWidth + 24
        height: row.implicitHeight + 16
        Row {
            id: row
            x: 12
            y: 8
            spacing: 9
            OrvoShield {
                anchors.verticalCenter: parent.verticalCenter
                size: 22
                status: "hidden"
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    text: qsTr("Hidden from screen share")
                    font: Theme.app(12, Font.DemiBold)
                    color: Theme.phShellBright
                }
                Text {
                    objectName: "hiddenStatus"
                    text: hidden.awaitingSpeech ? qsTr("Waiting for the call")
                                                : qsTr("Still recording · %1").arg(hidden.elapsed)
                    font: Theme.appDigits(10, Font.Medium)
                    color: Theme.phShellMuted
                }
                Text {
                    objectName: "modelLine"
                    visible: hidden.modelLine.length > 0
                    width: Math.min(implicitWidth, 260)
                    elide: Text.ElideRight
                    text: hidden.modelLine
                    font: Theme.appDigits(10, Font.Medium)
                    color: hidden.modelFailed ? Theme.phError : Theme.phShellMuted
                }
            }
        }
    }
}
