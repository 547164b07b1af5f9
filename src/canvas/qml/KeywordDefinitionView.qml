import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas

// The selected keyword in bold followed by its definition, on the keyword
// sub-tab while there are keywords; nothing otherwise. Shares the selection
// with the chips: picks the first keyword when none is chosen, follows a new
// keyword list to its first keyword and selects a keyword asked for through
// `navigateToKeyword` (which only the chips clear).
Item {
    id: root

    required property LiveCallState liveCallState
    property string selectedSubTab: "Q&A"
    property var navigateToKeyword: undefined
    property var selectedKeyword: undefined

    readonly property bool showing: root.selectedSubTab === "Keywords" && recent.items.length > 0
    readonly property string keywordText: root.selectedKeyword === undefined || root.selectedKeyword === null
        ? "" : String(root.selectedKeyword)
    readonly property var definition: recent.definitionOf(root.selectedKeyword)

    visible: root.showing
    implicitWidth: 400
    implicitHeight: root.showing ? label.implicitHeight + 32 : 0

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }
    function takeNavigation() {
        if (!recent.listed(root.navigateToKeyword))
            return false;
        root.selectedKeyword = root.navigateToKeyword;
        return true;
    }
    function appear() {
        if (!root.takeNavigation() && (root.selectedKeyword === undefined || root.selectedKeyword === null)
                && recent.items.length > 0)
            root.selectedKeyword = recent.first;
    }

    RecentKeywords {
        id: recent
        liveCallState: root.liveCallState
        onReplaced: {
            if (root.showing)
                root.selectedKeyword = recent.first;
        }
    }

    onShowingChanged: {
        if (root.showing)
            root.appear();
    }
    onNavigateToKeywordChanged: {
        if (root.showing)
            root.takeNavigation();
    }
    Component.onCompleted: {
        if (root.showing)
            root.appear();
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.phShellCardAlt
    }
    Text {
        id: label
        objectName: "keywordDefinition"
        x: 16
        y: 16
        width: root.width - 32
        textFormat: Text.StyledText
        text: "<b>" + root.escaped(root.keywordText) + "</b>"
            + (root.definition !== undefined ? " " + root.escaped(root.definition) : "")
        wrapMode: Text.Wrap
        lineHeightMode: root.definition !== undefined ? Text.FixedHeight : Text.ProportionalHeight
        lineHeight: root.definition !== undefined ? 17 + 8.4 : 1
        font: Theme.app(14)
        color: Theme.phShellBody
    }
}
