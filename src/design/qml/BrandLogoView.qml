import QtQuick
import Parleyhound.Design

// A company's logo in a small rounded square: the logo service's image for
// the company's domain, else its favicon, else a tile with the name's first
// letter. No domain means no request at all.
Item {
    id: root

    property string domainOrURL
    property string name
    property real size: 40
    property real cornerRadius: 8

    readonly property string domain: BrandLogos.domain(domainOrURL, name)
    readonly property url logoUrl: domain !== "" ? BrandLogos.logoUrl(domain, size) : ""
    readonly property url faviconUrl: domain !== "" ? BrandLogos.faviconUrl(domain, size) : ""
    readonly property bool hasLogoUrl: BrandLogos.isUsable(logoUrl)
    readonly property bool hasFaviconUrl: BrandLogos.isUsable(faviconUrl)
    // "logo", "favicon", "loading" or "initial": what the square shows.
    readonly property string stage: {
        if (!hasLogoUrl)
            return "initial";
        if (logo.status === Image.Ready)
            return "logo";
        if (logo.status !== Image.Error)
            return "loading";
        if (hasFaviconUrl && favicon.status === Image.Ready)
            return "favicon";
        return "initial";
    }

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: name

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: Qt.rgba(1, 1, 1, 0.08)
    }

    Image {
        id: logo
        anchors.fill: parent
        anchors.margins: root.size * 0.12
        source: root.logoUrl
        sourceSize.width: Math.floor(root.size * 2)
        sourceSize.height: Math.floor(root.size * 2)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
        mipmap: true
        visible: root.stage === "logo"
    }

    Image {
        id: favicon
        anchors.fill: parent
        anchors.margins: root.size * 0.15
        source: logo.status === Image.Error ? root.faviconUrl : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
        visible: root.stage === "favicon"
    }

    Spinner {
        anchors.centerIn: parent
        visible: root.stage === "loading"
        size: Math.min(16, root.size * 0.45)
        color: Theme.phShellDim
    }

    Rectangle {
        objectName: "initialTile"
        anchors.fill: parent
        visible: root.stage === "initial"
        radius: root.cornerRadius
        color: Theme.phAccent

        Text {
            anchors.centerIn: parent
            text: BrandLogos.initial(root.name)
            font: Theme.app(root.size * 0.38, Font.Bold)
            color: Theme.inkInverse
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Theme.phHair
    }
}
