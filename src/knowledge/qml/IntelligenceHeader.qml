import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.Knowledge

// The seller's company with the rebuild button. On the overview it is the
// larger hero: eyebrow, subtitle, the four count pills and the typical deal.
IntelligenceCard {
    id: root

    required property SellerIntelligenceController intelligence
    readonly property bool overview: intelligence.domain === "overview"

    objectName: "intelligenceHeader"
    inset: overview ? 16 : 12
    spacing: overview ? 14 : 0

    RowLayout {
        width: parent.width
        spacing: 12

        BrandLogoView {
            objectName: "companyLogo"
            Layout.alignment: root.overview ? Qt.AlignTop : Qt.AlignVCenter
            domainOrURL: root.intelligence.companyUrl
            name: root.intelligence.companyName
            size: root.overview ? 48 : 36
            cornerRadius: root.overview ? 12 : 10
        }
        Column {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: root.overview ? Qt.AlignTop : Qt.AlignVCenter
            spacing: root.overview ? 5 : 2

            Text {
                visible: root.overview
                text: Kit.upper(qsTr("Seller intelligence"))
                font: Theme.tracked(Theme.app(11, Font.DemiBold), 0.5)
                color: Theme.phShellBright
            }
            Text {
                objectName: "companyName"
                width: parent.width
                text: root.intelligence.companyName
                font: Theme.app(root.overview ? 20 : 16, Font.DemiBold)
                color: Theme.phShellBright
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "companySubtitle"
                width: parent.width
                text: root.overview ? root.intelligence.companySubtitle : root.intelligence.countsLine
                font: root.overview ? Theme.app(13) : Theme.app(11, Font.Medium)
                color: root.overview ? Theme.phShellBody : Theme.phShellMuted
                wrapMode: root.overview ? Text.Wrap : Text.NoWrap
                maximumLineCount: root.overview ? 3 : 1
                elide: Text.ElideRight
            }
        }
        Item {
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }
        ShellPrimaryButton {
            objectName: "rebuildButton"
            Layout.alignment: root.overview ? Qt.AlignTop : Qt.AlignVCenter
            title: root.intelligence.isRebuilding ? qsTr("Opening…") : qsTr("Rebuild")
            icon: root.intelligence.isRebuilding ? "" : "arrow.triangle.2.circlepath"
            enabled: !root.intelligence.isRebuilding
            onClicked: root.intelligence.startRebuild()
        }
    }

    Flow {
        objectName: "summaryPills"
        width: parent.width
        spacing: 8
        visible: root.overview

        IntelligenceSummaryPill {
            objectName: "productsPill"
            icon: "shippingbox.fill"
            text: qsTr("%1 products").arg(root.intelligence.productCount)
        }
        IntelligenceSummaryPill {
            objectName: "buyersPill"
            icon: "person.2.fill"
            text: qsTr("%1 buyer signals").arg(root.intelligence.buyerSignalCount)
        }
        IntelligenceSummaryPill {
            objectName: "marketsPill"
            icon: "building.2.fill"
            text: qsTr("%1 markets").arg(root.intelligence.marketCount)
        }
        IntelligenceSummaryPill {
            objectName: "competitorsPill"
            icon: "shield.lefthalf.filled"
            text: qsTr("%1 competitors").arg(root.intelligence.competitorCount)
        }
    }

    InsightCallout {
        objectName: "typicalDeal"
        width: parent.width
        visible: root.overview && root.intelligence.averageDealSize !== ""
        label: qsTr("Typical deal")
        text: root.intelligence.averageDealSize
    }
}
