import QtQuick

// Uncovers a domain's long lists a batch at a time, so that a switch to a
// domain draws its first frame at once: `shown` starts at one batch and
// grows by one each frame until it covers `total`. Pacing of the drawing
// only; no state depends on it.
Timer {
    property int total: 0
    property int batch: 8
    property int shown: batch

    interval: 16
    repeat: true
    running: shown < total
    onTriggered: shown += batch
}
