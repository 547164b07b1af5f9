import QtQuick
import Parleyhound.Brief
import Parleyhound.Design
import Parleyhound.Harness
import Parleyhound.IntegrationsUI
import Parleyhound.MeetingLibrary

// Three sheets side by side, each under its caption: the new-call dialog, the
// word-correction sheet and the OAuth sheet. Their controls act as on the
// real screens, but what the board hands them does nothing: the dialog's
// submit starts no call, the correction's save keeps nothing, and the OAuth
// sheet's manager sends nothing and opens no page.
Rectangle {
    id: root

    required property UnreachableSurfacesBoard board

    objectName: "unreachableSurfacesBoard"
    color: Theme.phShellContent

    Row {
        x: 28
        y: 28
        spacing: 24

        Column {
            width: 440
            spacing: 10

            ShellSectionLabel {
                width: parent.width
                text: qsTr("New Call")
            }
            NewCallModal {
                objectName: "boardNewCall"
                width: parent.width
                height: Math.min(implicitHeight, root.height - 100)
                startsCall: false
            }
        }
        Column {
            width: 320
            spacing: 10

            ShellSectionLabel {
                width: parent.width
                text: qsTr("Correct a word")
            }
            CorrectionSheet {
                objectName: "boardCorrection"
                width: parent.width
                lineText: root.board.lineText
                words: root.board.words
            }
        }
        Column {
            width: 336
            spacing: 10

            ShellSectionLabel {
                width: parent.width
                text: qsTr("Connect an integration")
            }
            OAuthFlowSheet {
                objectName: "boardOAuth"
                width: parent.width
                height: 632
                manager: root.board.integrations
            }
        }
    }
}
