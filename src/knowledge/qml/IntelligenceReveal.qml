import QtQuick
import Parleyhound.Knowledge

// Uncovers a domain's long lists a batch at a time, so that a switch to a
// domain draws its first frame at once: the controller's `revealLimit`
// (one batch after each switch) grows by a batch each frame until it covers
// `total`. Pacing of the drawing only; no state depends on it.
Timer {
    required property SellerIntelligenceController intelligence
    property int total: 0

    interval: 16
    repeat: true
    running: intelligence.revealLimit < total
    onTriggered: intelligence.revealMore()
}
