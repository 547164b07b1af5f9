import QtQuick
import Parleyhound.Dictation
import Parleyhound.Preview

// The dictation pill in its three states, one above the other, centred over
// the two-colour backdrop: recording in the "Email" mode, transcribing, and
// the error the dictation start shows when pasting is not allowed. Nothing
// records, transcribes or opens the pill's own panel.
Item {
    id: root

    implicitWidth: 420
    implicitHeight: 300

    BoardBackdrop {
        anchors.fill: parent
        twoStops: true
    }

    Column {
        objectName: "dictationPills"
        anchors.centerIn: parent
        spacing: 18

        DictationPill {
            objectName: "recordingRow"
            kind: "recording"
            mode: "Email"
            peak: 0.62
        }
        DictationPill {
            objectName: "transcribingRow"
            kind: "transcribing"
        }
        DictationPill {
            objectName: "errorRow"
            kind: "error"
            message: qsTr("Enable Accessibility to paste")
        }
    }
}
