import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas

// The newest guidance's keywords as chips in flowing lines (newest by the
// insights' times); a chip selects its keyword. A keyword asked for through
// `navigateToKeyword` is selected once it is listed, and the request then
// cleared.
Item {
    id: root

    required property LiveCallState liveCallState
    property var navigateToKeyword: undefined
    property var selectedKeyword: undefined
    property int revision: 0
    readonly property var keywords: root.revision >= 0 ? CanvasText.newestKeywords(root.liveCallState) : []
    readonly property string keywordList: root.keywords.map(k => k.keyword).join("\n")
    readonly property var selectedDefinition: {
        const found = root.keywords.find(k => k.keyword === root.selectedKeyword);
        return found ? found.definition : undefined;
    }

    implicitHeight: root.keywords.length === 0 ? empty.implicitHeight : flow.implicitHeight

    function findListed(keyword) {
        return keyword !== undefined && keyword !== null && root.keywords.some(k => k.keyword === keyword);
    }
    function takeNavigation() {
        if (root.findListed(root.navigateToKeyword)) {
            root.selectedKeyword = root.navigateToKeyword;
            clearRequest.restart();
            return true;
        }
        return false;
    }

    onKeywordListChanged: {
        if (root.keywords.length > 0)
            root.selectedKeyword = root.keywords[0].keyword;
    }
    onNavigateToKeywordChanged: root.takeNavigation()
    Component.onCompleted: {
        if (!root.takeNavigation() && (root.selectedKeyword === undefined || root.selectedKeyword === null) && root.keywords.length > 0)
            root.selectedKeyword = root.keywords[0].keyword;
    }

    // Clears a navigation request on a later turn, after the selection.
    Timer {
        id: clearRequest
        interval: 0
        onTriggered: root.navigateToKeyword = undefined
    }

    Connections {
        target: root.liveCallState.guidance
        function onRowsInserted() { root.revision += 1; }
        function onRowsRemoved() { root.revision += 1; }
        function onDataChanged() { root.revision += 1; }
        function onModelReset() { root.revision += 1; }
    }

    Column {
        id: empty
        visible: root.keywords.length === 0
        width: root.width
        spacing: 8
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "tag"
            color: Theme.phShellDim
            size: 20
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Keywords will appear here..."
            font: Theme.app(13)
            color: Theme.phShellDim
        }
    }

    FlowLayout {
        id: flow
        objectName: "keywordFlow"
        visible: root.keywords.length > 0
        width: root.width
        spacing: 7
        Repeater {
            visible: false
            model: root.keywords
            KeywordChipView {
                required property var modelData
                keyword: modelData.keyword
                selected: root.selectedKeyword === modelData.keyword
                onClicked: root.selectedKeyword = modelData.keyword
            }
        }
    }
}
