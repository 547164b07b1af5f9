#pragma once

// A small stand-in for the onboarding window around the step screens under
// test: the dock layer beside the step (the strip above it below 900 wide)
// and the screen of the state's step, given the state and the flow as the
// onboarding window gives them.

#include <QString>

namespace ph::test {

inline const QString kStepHost = QStringLiteral(R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

Rectangle {
    id: host

    property OnboardingFlow flow
    readonly property OnboardingState onboarding: flow ? flow.state : null
    readonly property var screens: ({
        4: "OnboardingConfirmView",
        5: "OnboardingConnectView",
        6: "OnboardingProveView"
    })
    readonly property string screen: onboarding ? (screens[onboarding.step] ?? "") : ""

    color: Theme.phShellContent

    OnboardingDockLayer {
        objectName: "dockLayer"
        anchors.fill: parent
        state: host.onboarding
        step: host.onboarding ? host.onboarding.step : -1
        collapseWidth: 900
    }
    Column {
        anchors.fill: parent
        OnboardingDockStrip {
            id: strip
            visible: host.width < 900
            state: host.onboarding
        }
        Loader {
            id: loader
            width: parent.width
            height: parent.height - (strip.visible ? strip.height : 0)
        }
    }
    onScreenChanged: load()
    Component.onCompleted: load()
    function load() {
        if (host.screen === "")
            loader.source = "";
        else
            loader.setSource("qrc:/Parleyhound/Onboarding/" + host.screen + ".qml",
                             { onboarding: host.onboarding, flow: host.flow });
    }
}
)");

} // namespace ph::test
