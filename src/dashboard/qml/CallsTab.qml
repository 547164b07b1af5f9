import QtQuick
import Parleyhound.Dashboard
import Parleyhound.Shell

// The calls tab until its screen arrives: the backend calls list as a line on
// the selected call, or how many calls are loaded, and the tab's actions.
NamedPlaceholder {
    id: root

    required property AppShell shell
    readonly property DashboardState state: shell.dashState
    readonly property CallListModel calls: state.calls
    // The selected call's row; empty while it is not in the list.
    readonly property var selectedRow: state.selectedCall

    // One call of the list as a line: title, length and score when known.
    function callLine(row: var): string {
        const parts = [row.title ?? qsTr("Untitled call")]
        if (row.durationMinutes !== undefined)
            parts.push(qsTr("%n min", "", row.durationMinutes))
        if (row.score !== undefined)
            parts.push(qsTr("score %1").arg(Math.round(row.score)))
        return parts.join(" · ")
    }

    name: "CallsView"
    detail: calls.isLoading ? qsTr("Loading calls…")
          : selectedRow.id !== undefined ? callLine(selectedRow)
          : qsTr("%n call(s) loaded.", "", calls.count)
    actions: shell.isSignedIn
             ? [{ text: qsTr("New call"), run: () => root.state.showNewCall = true },
                { text: qsTr("Recorder settings"), run: () => root.shell.openRecorderSettings() }]
             : [{ text: qsTr("Recorder settings"), run: () => root.shell.openRecorderSettings() }]
    Component.onCompleted: calls.refreshIfStale()
}
