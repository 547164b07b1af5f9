import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Widget

// The line under the bar while the live coach's session is being refreshed,
// a lost connection is dialled again, or the live transcription's connection
// is too slow for the call's audio; nothing at all for no banner. A sentence
// longer than the bar wraps onto a second line.
// The accent tint lies on the widget's own opaque card colour: the row sits
// in the window's clear gap between the bar and the panels, where a bare tint
// would take the colour of whatever lies below (the desktop, or without a
// compositor the window's clear colour).
Rectangle {
    id: root

    property int banner: LiveCallState.None
    property var secondsRemaining
    readonly property string text: WidgetRules.sessionBannerText(banner, secondsRemaining)

    visible: text !== ""
    implicitHeight: visible ? row.implicitHeight + 12 : 0
    radius: 8
    color: Theme.phShellCard

    Rectangle {
        objectName: "sessionBannerTint"
        anchors.fill: parent
        radius: parent.radius
        color: Theme.alpha(Theme.phAccent, 0.08)
        border.width: 1
        border.color: Theme.alpha(Theme.phAccent, 0.4)
    }

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.banner === LiveCallState.TranscriptionTooSlow ? "wifi.exclamationmark"
                                                                     : "arrow.triangle.2.circlepath"
            size: 10
            color: Theme.phAccent
        }
        Text {
            objectName: "sessionBannerText"
            anchors.verticalCenter: parent.verticalCenter
            width: root.width - 20 - 16
            text: root.text
            font: Theme.app(11, Font.Medium)
            color: Theme.phTextSecondary
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }
    }
}
