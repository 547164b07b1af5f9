import QtQuick
import Parleyhound.Design
import Parleyhound.Widget

// The spinner over the step of the preparation on show: the first step as it
// comes on screen, the next every five seconds, then the last one stays.
// Coming on screen again starts over.
Item {
    id: root

    // The step texts, in order.
    property var steps: []
    readonly property int currentStep: MeetingCardRules.loaderStep(steps ? steps.length : 0, clock.elapsed)
    readonly property int lastStep: (steps ? steps.length : 0) - 1

    implicitWidth: column.implicitWidth + 28
    implicitHeight: column.implicitHeight + 28

    // The steps move only while someone can see them (the loader showing in
    // an exposed window), and not past the last one: an idle widget left
    // preparing in a hidden window wakes for nothing.
    WaitMotion {
        id: seen
        limit: 0
        // Coming on screen again starts from the first step.
        onRunningChanged: if (running && root.lastStep > 0) clock.restart()
    }
    ClockTimer {
        id: clock
        objectName: "loaderClock"
        interval: 5000
        repeat: true
        running: seen.running && root.currentStep < root.lastStep
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 10

        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 16
            color: Theme.phShellDim
        }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: stepText.implicitWidth
            implicitHeight: stepText.implicitHeight

            Text {
                id: stepText
                objectName: "loaderStep"
                anchors.centerIn: parent
                visible: root.currentStep >= 0
                text: root.currentStep >= 0 ? root.steps[root.currentStep] : ""
                font: Theme.app(13, Font.Medium)
                color: Theme.phShellDim

                // Each new step fades in.
                onTextChanged: fade.restart()
                NumberAnimation {
                    id: fade
                    target: stepText
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 400
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }
}
