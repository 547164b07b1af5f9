import QtQuick
import Parleyhound.Design

// After a recording: the transcript and summary are being made.
PHGlassContainer {
    radius: 22

    OrvoBarContent {
        width: 300
        height: implicitHeight
        status: "processing"
        title: qsTr("Transcribing…")
        subtitle: qsTr("A few seconds")
        spinner: true
        tint: Theme.phAccent
    }
}
