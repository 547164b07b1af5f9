import QtQuick
import Parleyhound.LiveCall
import Parleyhound.Canvas

// The keywords of the newest guidance (newest by the insights' times), read
// again whenever the guidance changes, and what the keyword views ask of
// them.
QtObject {
    id: recent

    required property LiveCallState liveCallState
    property int revision: 0
    readonly property var items: recent.revision >= 0 ? CanvasText.newestKeywords(recent.liveCallState) : []
    // The keyword strings in order: changes only when they do.
    readonly property string list: recent.items.map(k => k.keyword).join("\n")
    readonly property string first: recent.items.length > 0 ? recent.items[0].keyword : ""

    // A different keyword list arrived (not the first reading on creation).
    signal replaced()
    property bool complete: false
    onListChanged: {
        if (recent.complete)
            recent.replaced();
    }
    Component.onCompleted: recent.complete = true

    function listed(keyword) {
        return keyword !== undefined && keyword !== null && recent.items.some(k => k.keyword === keyword);
    }

    // The first listed definition of `keyword`, or undefined.
    function definitionOf(keyword) {
        const found = recent.items.find(k => k.keyword === keyword);
        return found && found.definition ? found.definition : undefined;
    }

    // The newest-first list, whose signals come once its order is updated
    // (the plain list's would come before).
    property Connections watcher: Connections {
        target: recent.liveCallState.guidanceNewestFirst
        function onRowsInserted() { recent.revision += 1; }
        function onRowsRemoved() { recent.revision += 1; }
        function onDataChanged() { recent.revision += 1; }
        function onModelReset() { recent.revision += 1; }
        function onLayoutChanged() { recent.revision += 1; }
        function onRowsMoved() { recent.revision += 1; }
    }
}
