import QtQuick
import Parleyhound.Design

// After a recording: the transcript and summary are being made.
PHGlassContainer {
    // Said instead of the usual wait (transcription giving windows up).
    property string note: ""

    radius: 22

    OrvoBarContent {
        width: 300
        height: implicitHeight
        status: "processing"
        title: qsTr("Transcribing…")
        subtitle: note.length > 0 ? note : qsTr("A few seconds")
        spinner: true
        tint: Theme.phAccent
    }
}
