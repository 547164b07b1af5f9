pragma Singleton

import QtQuick
import Parleyhound.Design

// The recorder widget's two animation curves: `widget` for its mode changes,
// rows and bars (the design kit's entrance curve), `press` for the press
// feedback of its controls (the kit's hover curve).
QtObject {
    readonly property var widgetCurve: ShellMotion.enterCurve
    readonly property int widgetDuration: ShellMotion.enterDuration
    readonly property var pressCurve: ShellMotion.hoverCurve
    readonly property int pressDuration: ShellMotion.hoverDuration
}
