import QtQuick
import QtQuick.Window

Window {
    id: main
    objectName: "main"
    title: qsTr("Parleyhound")
    width: 1100
    height: 740
    minimumWidth: 900
    minimumHeight: 620
    x: Screen.virtualX + (Screen.width - width) / 2
    y: Screen.virtualY + (Screen.height - height) / 2
    color: "#F6F4EF"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Parleyhound/App/resources/parleyhound.svg"
            sourceSize.width: 72
            sourceSize.height: 72
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Parleyhound")
            font.pixelSize: 28
            font.weight: Font.DemiBold
            color: "#1F2A24"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Your calls, coached.")
            font.pixelSize: 15
            color: "#5B6660"
        }
    }
}
