import QtQuick
import Parleyhound.Design

// A compact stand-in, inside another screen, for a view that another part of
// the application provides.
Text {
    property string name

    objectName: "placeholder:" + name
    leftPadding: 10
    text: name
    font: Theme.app(11)
    color: Theme.phShellDim
    elide: Text.ElideRight
}
