import QtQuick

// The plug and socket apart.
PlugIcon {
    connected: false
}
