import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas

// The newest guidance's keywords as chips in flowing lines (newest by the
// insights' times); a chip selects its keyword. A keyword asked for through
// `navigateToKeyword` is selected once it is listed, and the request then
// cleared. With `showDefinitionInline` the selected keyword's definition
// also shows under the chips.
Item {
    id: root

    required property LiveCallState liveCallState
    property var navigateToKeyword: undefined
    property var selectedKeyword: undefined
    property bool showDefinitionInline: false
    readonly property var keywords: recent.items
    readonly property var selectedDefinition: recent.definitionOf(root.selectedKeyword)

    implicitHeight: root.keywords.length === 0 ? empty.implicitHeight : filled.implicitHeight

    function takeNavigation() {
        if (recent.listed(root.navigateToKeyword)) {
            root.selectedKeyword = root.navigateToKeyword;
            clearRequest.restart();
            return true;
        }
        return false;
    }

    RecentKeywords {
        id: recent
        liveCallState: root.liveCallState
        onReplaced: {
            if (root.keywords.length > 0)
                root.selectedKeyword = recent.first;
        }
    }

    onNavigateToKeywordChanged: {
        if (root.keywords.length > 0)
            root.takeNavigation();
    }
    Component.onCompleted: {
        if (root.keywords.length > 0 && !root.takeNavigation()
                && (root.selectedKeyword === undefined || root.selectedKeyword === null))
            root.selectedKeyword = recent.first;
    }

    // Clears a navigation request on a later turn, after the selection.
    Timer {
        id: clearRequest
        interval: 0
        onTriggered: root.navigateToKeyword = undefined
    }

    Column {
        id: empty
        objectName: "keywordsEmpty"
        visible: root.keywords.length === 0
        width: root.width
        topPadding: 30
        bottomPadding: 30
        spacing: 10
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "tag"
            color: Theme.phShellDim
            size: 28
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Keywords will appear here..."
            font: Theme.app(12)
            color: Theme.phShellDim
        }
    }

    Column {
        id: filled
        visible: root.keywords.length > 0
        width: root.width
        spacing: 14
        Text {
            text: "Recent Keywords"
            font: Theme.app(14)
            color: Theme.phShellBody
        }
        PHFlowLayout {
            id: flow
            objectName: "keywordFlow"
            width: root.width
            spacing: 7
            Repeater {
                visible: false
                model: root.keywords
                KeywordChipView {
                    required property var modelData
                    objectName: "keywordChip-" + modelData.keyword
                    keyword: modelData.keyword
                    selected: root.selectedKeyword === modelData.keyword
                    onClicked: root.selectedKeyword = modelData.keyword
                }
            }
        }
        Rectangle {
            visible: root.showDefinitionInline && root.selectedDefinition !== undefined
            width: root.width
            height: inline.implicitHeight + 32
            radius: 10
            color: Theme.phShellCardAlt
            Text {
                id: inline
                x: 16
                y: 16
                width: parent.width - 32
                text: root.selectedDefinition !== undefined ? root.selectedDefinition : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: 16 + 4
                font: Theme.app(13)
                color: Theme.phShellBody
            }
        }
    }
}
