import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The onboarding route: resumes the account's onboarding and shows where it
// stands (the step, its way on where the step has one, Sign out) beside the
// readiness rows.
Rectangle {
    id: root

    // Given by the main window to every route's screen.
    property var router
    property var shell
    property var gate

    readonly property OnboardingState onboarding: flow.state
    readonly property var stepTitles: ({
        urlEntry: qsTr("Your company's website"),
        analysis: qsTr("Analysing your website"),
        productBuckets: qsTr("What you sell"),
        whoYouSellTo: qsTr("Who you sell to"),
        confirm: qsTr("Check your profile"),
        connect: qsTr("Connect your calendar"),
        prove: qsTr("Your first cue"),
        permissions: qsTr("Permissions"),
        enrollment: qsTr("Voice enrolment")
    })

    objectName: "onboardingScreen"
    color: Theme.phShellContent

    OnboardingFlow {
        id: flow
    }

    Component.onCompleted: flow.start()

    Row {
        anchors.centerIn: parent
        spacing: 48

        Column {
            width: 420
            spacing: 14

            Text {
                objectName: "onboardingStepTitle"
                width: parent.width
                text: root.stepTitles[root.onboarding.stepName] ?? root.onboarding.stepName
                font: Theme.displayAt(26)
                color: Theme.phShellBright
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "onboardingStep"
                text: root.onboarding.stepName
                font: Theme.app(13)
                color: Theme.phShellDim
            }
            Text {
                objectName: "onboardingError"
                width: parent.width
                visible: text.length > 0
                text: root.onboarding.error
                font: Theme.app(13)
                color: Theme.phAccent
                wrapMode: Text.WordWrap
            }
            Row {
                spacing: 8
                topPadding: 8

                ShellSecondaryButton {
                    objectName: "retryButton"
                    visible: root.onboarding.resumeFailed || root.onboarding.analysisStalled
                    title: qsTr("Retry")
                    onClicked: root.onboarding.resumeFailed ? root.onboarding.resume() : root.onboarding.retryAnalysis()
                }
                ShellSecondaryButton {
                    objectName: "permissionsContinueButton"
                    visible: root.onboarding.step === OnboardingStep.Permissions
                    title: qsTr("Continue")
                    onClicked: flow.continueFromPermissions()
                }
                ShellSecondaryButton {
                    objectName: "enrollmentSkipButton"
                    visible: root.onboarding.step === OnboardingStep.Enrollment
                    title: qsTr("Skip for now")
                    onClicked: flow.skipEnrollment()
                }
                ShellSecondaryButton {
                    objectName: "signOutButton"
                    title: qsTr("Sign out")
                    onClicked: flow.signOut()
                }
            }
        }

        ReadinessRows {
            width: 320
            model: root.onboarding.capabilities
        }
    }
}
