import QtQuick
import Parleyhound.Design

// After a recording: the transcript and summary are being made, the subtitle
// saying what is known of the wait (how much audio is left to transcribe).
// Without a speech model nothing is transcribed yet: the recording waits for
// the model, whose download's progress stands in the subtitle, or, after a
// failed download, why in a plain sentence, with Retry and its details, while
// the recording is kept.
PHGlassContainer {
    id: bar

    // What is known of the wait: the audio left to transcribe, the summary
    // being made, or slowness.
    property string note: ""
    property string modelLine
    property bool modelFailed: false
    // The particulars of a failed download, one click away.
    property string modelDetails

    signal retry()

    radius: 22

    OrvoBarContent {
        width: 300
        height: implicitHeight
        status: "processing"
        title: bar.modelFailed ? qsTr("Recording kept")
                               : bar.modelLine.length > 0 ? qsTr("Waiting for the speech model") : qsTr("Transcribing…")
        subtitle: bar.modelLine.length > 0 ? bar.modelLine
                                           : bar.note.length > 0 ? bar.note : qsTr("Making the transcript and summary")
        details: bar.modelFailed ? bar.modelDetails : ""
        spinner: !bar.modelFailed
        tint: Theme.phAccent
        actionLabel: bar.modelFailed ? qsTr("Retry") : ""
        onAction: bar.retry()
    }
}
