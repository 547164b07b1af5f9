pragma Singleton

import QtQuick
import Parleyhound.Design

// The recorder widget's animation curve for its mode changes, rows and bars
// (the design kit's entrance curve).
QtObject {
    readonly property var widgetCurve: ShellMotion.enterCurve
    readonly property int widgetDuration: ShellMotion.enterDuration
}
