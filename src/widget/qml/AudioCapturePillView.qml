import QtQuick

// "Allow Audio Capture": the system's sound cannot be recorded yet.
WidgetPill {
    signal tap()
    leadingSymbol: "speaker.wave.2.fill"
    text: qsTr("Allow Audio Capture")
    onClicked: tap()
}
