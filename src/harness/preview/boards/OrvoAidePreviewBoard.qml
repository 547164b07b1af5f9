import QtQuick
import Parleyhound.Design
import Parleyhound.Preview
import Parleyhound.RecorderUI

// Developer builds' review board of "What matters now": four situations side
// by side, each through the real ranking, on the body colour so the cards'
// edges show.
Rectangle {
    id: root

    property OrvoAidePreviewModel board: OrvoAidePreviewModel {}

    implicitWidth: 1360
    implicitHeight: 460
    color: Theme.phShellBody

    Row {
        x: 28
        y: 28
        spacing: 24

        Repeater {
            model: root.board.columns

            delegate: Column {
                id: column

                required property string caption
                required property OrvoAideItemsModel items

                spacing: 10

                Text {
                    objectName: "aidePreviewCaption"
                    text: column.caption
                    font: Theme.app(10, Font.DemiBold)
                    color: Theme.phShellDim
                }
                Rectangle {
                    objectName: "aidePreviewCard"
                    width: 260 + 24
                    height: section.height + 24
                    radius: 10
                    color: Theme.phShellCard

                    OrvoAideNowSection {
                        id: section
                        x: 12
                        y: 12
                        width: 260
                        items: column.items
                    }
                }
            }
        }
    }
}
