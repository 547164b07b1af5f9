import QtQuick

// A screen as a feature registers it: it requires one value and takes
// another; anything else a host hands out is not its business.
Rectangle {
    required property string greeting
    property int taps: 0

    objectName: "probe:" + greeting
    color: "steelblue"
}
