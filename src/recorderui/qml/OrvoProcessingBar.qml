import QtQuick
import Parleyhound.Design

// After a recording: the transcript and summary are being made. Without a
// speech model nothing is transcribed yet: the recording waits for the model,
// whose download's progress stands in the subtitle, or, after a failed
// download, its reason with Retry while the recording is kept.
PHGlassContainer {
    id: bar

    // Said instead of the usual wait (transcription giving windows up).
    property string note: ""
    property string modelLine
    property bool modelFailed: false

    signal retry()

    radius: 22

    OrvoBarContent {
        width: 300
        height: implicitHeight
        status: "processing"
        title: bar.modelFailed ? qsTr("Recording kept")
                               : bar.modelLine.length > 0 ? qsTr("Waiting for the speech model") : qsTr("Transcribing…")
        subtitle: bar.modelLine.length > 0 ? bar.modelLine : (bar.note.length > 0 ? bar.note : qsTr("A few seconds"))
        spinner: !bar.modelFailed
        tint: Theme.phAccent
        actionLabel: bar.modelFailed ? qsTr("Retry") : ""
        onAction: bar.retry()
    }
}
