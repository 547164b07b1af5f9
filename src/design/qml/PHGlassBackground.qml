import QtQuick
import Parleyhound.Design

// A plain white fill as large as the space offered.
Rectangle {
    color: Theme.phShellCard
}
