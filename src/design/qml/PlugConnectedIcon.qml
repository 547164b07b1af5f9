import QtQuick

// The plug pushed into its socket.
PlugIcon {
    connected: true
}
