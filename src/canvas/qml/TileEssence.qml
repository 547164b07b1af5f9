import QtQuick
import Parleyhound.Design

// A collapsed tile's one-line summary (two lines at most).
Text {
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
    font: Theme.app(12)
    color: Theme.phTextSecondary
}
