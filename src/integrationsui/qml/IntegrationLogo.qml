import QtQuick
import Parleyhound.Design

// A connector's logo as a square tile: the calendars through the calendar
// logo (Google's of today's day, Outlook's drawn), every other connector its
// web domain's icon from the favicon service (BrandLogos.faviconBaseUrl) on
// the same tile. Until the icon is there, and when it cannot be had, the
// connector's letter stands in on its gradient, at the tile's size and
// corners, so nothing moves when the icon arrives.
Item {
    id: root

    // "calendar", "drawn" or "favicon".
    property string logoSource: "favicon"
    property string name
    property string letter
    property string domain
    property int badgeIndex: 0
    property real size: 44

    readonly property url iconUrl: logoSource === "favicon" && domain !== ""
                                   && BrandLogos.isUsable(BrandLogos.faviconBaseUrl)
                                   ? BrandLogos.faviconUrl(domain, 64) : ""
    // "logo" or "letter": what a favicon tile shows.
    readonly property string stage: BrandLogos.isUsable(iconUrl) && icon.status === Image.Ready ? "logo" : "letter"

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: name

    Loader {
        active: root.logoSource !== "favicon"
        sourceComponent: CalendarLogoView {
            objectName: "calendarTile"
            provider: root.logoSource === "calendar" ? "google" : "microsoft"
            size: root.size
        }
    }

    Rectangle {
        objectName: "faviconTile"
        anchors.fill: parent
        visible: root.logoSource === "favicon" && root.stage === "logo"
        radius: root.size * 0.25
        color: Theme.fill
        clip: true

        Image {
            id: icon
            objectName: "favicon"
            anchors.centerIn: parent
            width: root.size * 0.56
            height: root.size * 0.56
            source: root.iconUrl
            sourceSize.width: 128
            sourceSize.height: 128
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: true
            smooth: true
        }
    }

    GradientAvatar {
        objectName: "letterTile"
        visible: root.logoSource === "favicon" && root.stage === "letter"
        letter: root.letter
        size: root.size
        index: root.badgeIndex
        cornerRadius: root.size * 0.25
    }
}
