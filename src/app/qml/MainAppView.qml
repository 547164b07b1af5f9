import QtQuick
import Parleyhound.App
import Parleyhound.Dashboard
import Parleyhound.IntegrationsUI

// The signed-in main view: the loading view until the backend confirmed
// onboarding, then the dashboard, and over it the hosted connector sheet
// while the application's integration manager runs a connector flow.
Item {
    id: root

    required property MainAppGate gate

    Component.onCompleted: gate.verify()

    LoadingView {
        anchors.fill: parent
        visible: root.gate.verifyingOnboarding
    }
    Loader {
        anchors.fill: parent
        active: !root.gate.verifyingOnboarding && root.gate.shell !== null
        sourceComponent: AppShellView {
            shell: root.gate.shell
        }
    }
    PipedreamConnectSheet {
        anchors.fill: parent
    }
}
