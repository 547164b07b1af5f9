import QtQuick
import Parleyhound.Design

// A company's site icon in a rounded square, fetched from the favicon
// service for the host of `url` (a website or a bare domain). Without a
// usable address, while the icon loads and when it fails: a gradient tile
// with `fallbackLetter`. An empty or host-less `url` makes no request.
Item {
    id: root

    property string url
    property string fallbackLetter
    property real size: 40
    property real cornerRadius: 8
    // The ground behind the square; the image's corners are rounded with it.
    property color backdrop: Theme.phShellCard

    readonly property url logoUrl: SettingsBlocks.companyLogoUrl(BrandLogos.faviconBaseUrl, url)
    readonly property bool hasLogoUrl: BrandLogos.isUsable(logoUrl)
    readonly property bool showsImage: image.status === Image.Ready

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: fallbackLetter

    GradientAvatar {
        objectName: "fallbackAvatar"
        visible: !root.showsImage
        letter: root.fallbackLetter
        size: root.size
        index: 0
        cornerRadius: root.cornerRadius
    }

    Image {
        id: image
        objectName: "logoImage"
        anchors.fill: parent
        source: root.hasLogoUrl ? root.logoUrl : ""
        sourceSize.width: Math.ceil(root.size * 2)
        sourceSize.height: Math.ceil(root.size * 2)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: true
        mipmap: true
        visible: root.showsImage
    }

    CornerMask {
        anchors.fill: parent
        visible: root.showsImage
        radius: Math.min(root.cornerRadius, root.size / 2)
        backdrop: root.backdrop
    }
}
