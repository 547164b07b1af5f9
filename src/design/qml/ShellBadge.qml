import QtQuick
import Parleyhound.Design

// A small tinted status label, its text shown as given.
Rectangle {
    id: root

    enum Level {
        Agreed,
        AtRisk,
        Failed,
        Neutral
    }

    property string text
    property int level: ShellBadge.Neutral

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: 6
    color: {
        switch (level) {
        case ShellBadge.Agreed:
            return Theme.alpha(Theme.phSuccess, 0.14);
        case ShellBadge.AtRisk:
            return Theme.alpha(Theme.phWarning, 0.14);
        case ShellBadge.Failed:
            return Theme.alpha(Theme.phError, 0.14);
        default:
            return Theme.fill;
        }
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font: Theme.app(11)
        color: {
            switch (root.level) {
            case ShellBadge.Agreed:
                return Theme.phSuccessText;
            case ShellBadge.AtRisk:
                return Theme.phWarningText;
            case ShellBadge.Failed:
                return Theme.phError;
            default:
                return Theme.phShellDim;
            }
        }
    }
}
