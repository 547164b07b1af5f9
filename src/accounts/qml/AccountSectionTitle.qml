import QtQuick
import Parleyhound.Design

// The small capitals over a card of the account's detail.
Text {
    font: Theme.tracked(Theme.app(10, Font.Bold), 0.6)
    color: Theme.phShellLabel
}
