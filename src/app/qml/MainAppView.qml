import QtQuick
import Parleyhound.App
import Parleyhound.Dashboard

// The signed-in main view: the loading view until the backend confirmed
// onboarding, then the dashboard.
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
}
