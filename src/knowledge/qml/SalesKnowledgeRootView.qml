import QtQuick
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Knowledge

// The Varoz Izove tab: a heading, the Intelligence / Files segment control and
// the chosen segment's screen. The selection lives only here, so the tab opens
// on Intelligence each time; switching segments drops the other screen with
// all its state.
Rectangle {
    id: root

    required property AppShell shell
    // "intelligence" or "files".
    property string segment: "intelligence"

    objectName: "salesKnowledgeRoot"
    color: Theme.phShellContent

    ShellScreenIn {
        anchors.fill: parent
        value: true

        Column {
            id: heading
            x: 24
            y: 20
            width: parent.width - 48
            spacing: 14

            ShellScreenHeader {
                width: parent.width
                title: qsTr("Varoz Izove")
                subtitle: qsTr("What the coach knows about how you sell, and the files that ground it.")
            }
            SalesKnowledgeSegmentControl {
                width: Math.min(parent.width, 280)
                selection: root.segment
                onSelected: value => root.segment = value
            }
        }

        Loader {
            id: content
            objectName: "salesKnowledgeContent"
            anchors.top: heading.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            sourceComponent: root.segment === "files" ? filesView : intelligenceView
        }
    }

    Component {
        id: intelligenceView
        SalesKnowledgeIntelligenceView {
            shell: root.shell
        }
    }
    Component {
        id: filesView
        DashboardKnowledgeView {
            shell: root.shell
            showsPageChrome: false
        }
    }
}
