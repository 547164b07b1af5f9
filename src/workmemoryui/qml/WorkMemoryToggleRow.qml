import QtQuick
import Parleyhound.Design

// The work memory pane's switch row: the settings panes' switch row itself,
// so the two always look and behave the same.
SyncToggleRow {}
