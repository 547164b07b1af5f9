import QtQuick
import Parleyhound.Design

// The plug and socket apart.
PlugIcon {
    connected: false
}
