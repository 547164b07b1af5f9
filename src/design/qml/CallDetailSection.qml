import QtQuick
import Parleyhound.Design

// A titled section of a call's detail: its label, then its content.
Column {
    id: root

    property string title
    default property alias content: body.data

    width: parent ? parent.width : implicitWidth
    spacing: 0

    CallDetailSectionLabel {
        width: root.width
        text: root.title
    }
    Column {
        id: body
        width: root.width
    }
}
