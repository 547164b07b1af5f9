import QtQuick
import Parleyhound.Dashboard

// The knowledge files: list, search, upload and deletion.
Item {
    id: root

    property AppShell shell
    // Off inside the Varoz Izove tab, which draws the heading and background.
    property bool showsPageChrome: true

    objectName: "dashboardKnowledgeView"
}
