import QtQuick
import Parleyhound.Design

// The bordered button of the dictation panes, dimmed while disabled.
ShellSecondaryButton {
    id: root

    opacity: enabled ? 1 : 0.45
}
