import QtQuick
import Parleyhound.Design

// A calendar's logo as a square tile: Google Calendar's logo of today's day
// of the month from Google's image host (BrandLogos.calendarLogoBaseUrl),
// Outlook Calendar's drawn here. While the image loads, and when it cannot
// be had, a letter tile stands in. The day is read once when shown and again
// at each midnight, so the image is asked for once a day, not on every draw.
Item {
    id: root

    // "google" or "microsoft" (the calendar's raw value).
    property string provider: "google"
    property real size: 40

    // Today's day of the month, kept by the midnight timer below.
    property int day: new Date().getDate()

    readonly property bool isGoogle: provider === "google"
    readonly property string displayName: isGoogle ? "Google Calendar" : "Outlook Calendar"
    readonly property url logoUrl: isGoogle && BrandLogos.isUsable(BrandLogos.calendarLogoBaseUrl)
                                   ? BrandLogos.calendarLogoUrl(day) : ""
    // "logo", "drawn" or "letter": what the tile shows.
    readonly property string stage: {
        if (!isGoogle)
            return "drawn";
        if (BrandLogos.isUsable(logoUrl) && logo.status === Image.Ready)
            return "logo";
        return "letter";
    }
    // The letter tile's gradients, one chosen by an unsigned hash of the
    // calendar's raw value.
    readonly property var gradients: [
        [Qt.rgba(0.45, 0.35, 0.95, 1), Qt.rgba(0.3, 0.2, 0.8, 1)],
        [Qt.rgba(0.2, 0.6, 0.9, 1), Qt.rgba(0.1, 0.4, 0.7, 1)],
        [Qt.rgba(0.7, 0.3, 0.8, 1), Qt.rgba(0.4, 0.1, 0.6, 1)],
        [Qt.rgba(0.2, 0.7, 0.5, 1), Qt.rgba(0.1, 0.5, 0.35, 1)]
    ]
    readonly property int gradientIndex: BrandLogos.badgeIndex(isGoogle ? "google" : "microsoft", gradients.length)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: displayName

    // Milliseconds until a little after the next midnight.
    function untilMidnight() {
        const now = new Date();
        const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 0, 0, 5);
        return Math.max(1000, next - now);
    }

    // Reads the day again a little after each midnight.
    Timer {
        id: midnight
        running: root.visible
        repeat: false
        interval: root.untilMidnight()
        onTriggered: {
            const today = new Date().getDate();
            if (today !== root.day)
                root.day = today;
            midnight.interval = root.untilMidnight();
            midnight.restart();
        }
    }

    // The logo tile: the fill colour, the image at 56 % of the side.
    Rectangle {
        objectName: "logoTile"
        anchors.fill: parent
        visible: root.stage !== "letter"
        radius: root.size * 0.25
        color: Theme.fill
        clip: true

        Image {
            id: logo
            objectName: "calendarLogo"
            anchors.centerIn: parent
            width: root.size * 0.56
            height: root.size * 0.56
            source: root.logoUrl
            sourceSize.width: Math.ceil(root.size * 2)
            sourceSize.height: Math.ceil(root.size * 2)
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: true
            smooth: true
            visible: root.stage === "logo"
        }

        // Outlook Calendar, our own drawing: a blue page with a white ring
        // and a calendar grid beside it. Nothing is loaded.
        Item {
            objectName: "outlookDrawing"
            anchors.centerIn: parent
            width: root.size * 0.56
            height: root.size * 0.56
            visible: root.stage === "drawn"

            Rectangle {
                x: parent.width * 0.38
                y: parent.height * 0.12
                width: parent.width * 0.62
                height: parent.height * 0.76
                radius: parent.width * 0.06
                color: "#28A8EA"

                Grid {
                    anchors.centerIn: parent
                    columns: 3
                    spacing: parent.width * 0.06
                    Repeater {
                        model: 9
                        Rectangle {
                            width: root.size * 0.05
                            height: root.size * 0.05
                            color: "white"
                            opacity: 0.85
                        }
                    }
                }
            }
            Rectangle {
                y: parent.height * 0.2
                width: parent.width * 0.6
                height: parent.height * 0.6
                radius: parent.width * 0.06
                color: "#0F6CBD"

                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width * 0.55
                    height: parent.height * 0.6
                    radius: width / 2
                    color: "transparent"
                    border.color: "white"
                    border.width: Math.max(1, root.size * 0.04)
                }
            }
        }
    }

    // The letter tile: the calendar's first letter on its gradient.
    Rectangle {
        objectName: "letterTile"
        anchors.fill: parent
        visible: root.stage === "letter"
        radius: root.size * 0.25
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop {
                position: 0
                color: root.gradients[root.gradientIndex][0]
            }
            GradientStop {
                position: 1
                color: root.gradients[root.gradientIndex][1]
            }
        }

        Text {
            objectName: "letter"
            anchors.centerIn: parent
            text: root.displayName.charAt(0).toUpperCase()
            font: Theme.displayAt(root.size * 0.38)
            color: "white"
        }
    }
}
