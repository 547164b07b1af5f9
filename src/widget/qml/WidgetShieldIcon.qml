import QtQuick
import Parleyhound.Design

// The product's shield mark at the head of the bar.
SymbolIcon {
    name: "checkmark.shield.fill"
    color: Theme.phAccent
}
