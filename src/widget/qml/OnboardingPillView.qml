import QtQuick

// "Finish Onboarding": onboarding stands before the first call.
WidgetPill {
    signal tap()
    leadingSymbol: "exclamationmark.triangle"
    text: qsTr("Finish Onboarding")
    onClicked: tap()
}
