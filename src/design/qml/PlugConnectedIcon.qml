import QtQuick
import Parleyhound.Design

// The plug pushed into its socket.
PlugIcon {
    connected: true
}
