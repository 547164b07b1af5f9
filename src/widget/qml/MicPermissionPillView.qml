import QtQuick

// "Allow Microphone": the microphone is not allowed yet.
WidgetPill {
    signal tap()
    leadingSymbol: "mic.slash.fill"
    text: qsTr("Allow Microphone")
    onClicked: tap()
}
