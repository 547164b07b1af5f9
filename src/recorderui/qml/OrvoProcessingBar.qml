import QtQuick
import Parleyhound.Design

// After a recording: the transcript and summary are being made. While the
// speech model downloads, its progress stands in the subtitle; after a failed
// download, its reason with Retry.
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
        title: qsTr("Transcribing…")
        subtitle: bar.modelLine.length > 0 ? bar.modelLine : (bar.note.length > 0 ? bar.note : qsTr("A few seconds"))
        spinner: !bar.modelFailed
        tint: Theme.phAccent
        actionLabel: bar.modelFailed ? qsTr("Retry") : ""
        onAction: bar.retry()
    }
}
