import QtQuick
import Parleyhound.Design

// The frame of every signed-out screen: white page, the header bar, and a
// scrolling column (at most 470 pt wide) of an optional serif title with its
// subtitle over a white card that holds the screen's form (the children).
Item {
    id: root

    property string title
    property string subtitle
    property bool showBackButton: false
    property var backAction: null
    // Height kept free at the top for a title strip drawn over the content.
    // Windows on this desktop keep their title bar outside the content, so
    // it is 0 unless the host draws under its own title strip.
    property real safeAreaTop: 0
    default property alias content: cardColumn.data

    Rectangle {
        anchors.fill: parent
        color: Theme.phShellContent
    }

    PHAuthHeaderBar {
        id: header
        width: root.width
        safeTop: root.safeAreaTop
        showBackButton: root.showBackButton
        backAction: root.backAction
    }

    Flickable {
        id: scroller
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: root.width
        clip: true
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: (root.width - width) / 2
            width: Math.min(470, root.width - 32)
            spacing: 0

            Column {
                objectName: "titleBlock"
                visible: root.title !== ""
                width: parent.width
                spacing: 8
                topPadding: 60
                bottomPadding: 25

                Text {
                    width: parent.width
                    text: root.title
                    font: Theme.displayAt(32)
                    color: Theme.phShellBright
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Text {
                    visible: root.subtitle !== ""
                    width: parent.width
                    text: root.subtitle
                    font: Theme.app(16)
                    color: Theme.phShellDim
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }

            Rectangle {
                objectName: "card"
                width: parent.width
                height: cardColumn.height + 50
                radius: 16
                color: Theme.phShellCard
                border.width: 1
                border.color: Theme.phHair

                Column {
                    id: cardColumn
                    x: 20
                    y: 25
                    width: parent.width - 40
                    spacing: 0
                }
            }
        }
    }
}
