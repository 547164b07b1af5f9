import QtQuick
import QtQuick.Controls
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Knowledge

// What the coach knows about the seller, in seven domains: a header card
// for the seller's company with the rebuild, the domain picker with counts,
// and the selected domain below. Each showing loads the report again; the
// first frame shows the loading state, a failed first load its error with
// "Retry", and a report once shown stays through later loads.
Item {
    id: root

    property AppShell shell

    objectName: "salesKnowledgeIntelligence"

    Component.onCompleted: controller.appeared()
    Component.onDestruction: controller.disappeared()

    SellerIntelligenceController {
        id: controller
        objectName: "sellerIntelligence"
        shell: root.shell
    }

    Spinner {
        objectName: "intelligenceLoading"
        anchors.centerIn: parent
        visible: controller.state === "loading"
        scale: 0.85
        color: Theme.phAccent
    }

    Flickable {
        objectName: "intelligenceError"
        anchors.fill: parent
        visible: controller.state === "error"
        contentWidth: width
        contentHeight: errorCard.height + 48
        boundsBehavior: Flickable.StopAtBounds

        IntelligenceCard {
            id: errorCard
            x: 24
            y: 24
            width: parent.width - 48

            IntelligenceMessageBlock {
                objectName: "loadErrorBlock"
                width: parent.width
                title: qsTr("Couldn’t load Varoz Izove")
                message: controller.loadError
                buttonTitle: qsTr("Retry")
                onAction: controller.load()
            }
        }
    }

    Item {
        objectName: "intelligenceContent"
        anchors.fill: parent
        visible: controller.state === "content"

        Column {
            id: headerBlock
            x: 24
            y: 2
            width: parent.width - 48
            spacing: 10

            IntelligenceHeader {
                width: parent.width
                intelligence: controller
            }
            Text {
                objectName: "rebuildError"
                width: parent.width
                visible: controller.rebuildError !== ""
                text: controller.rebuildError
                font: Theme.app(12)
                color: Theme.phError
                wrapMode: Text.Wrap
            }
        }

        IntelligenceDomainPicker {
            id: picker
            anchors.top: headerBlock.bottom
            anchors.topMargin: 10
            width: parent.width
            intelligence: controller
        }

        Flickable {
            id: scroller
            objectName: "intelligenceScroller"
            anchors.top: picker.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentWidth: width
            contentHeight: domainContent.height + 14 + 36
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {
                visible: scroller.contentHeight > scroller.height
                policy: ScrollBar.AlwaysOn
            }

            Loader {
                id: domainContent
                objectName: "domainContent"
                x: 24
                y: 14
                width: scroller.width - 48
                sourceComponent: {
                    switch (controller.domain) {
                    case "products":
                        return productsDomain;
                    case "buyers":
                        return buyersDomain;
                    case "markets":
                        return marketsDomain;
                    case "competitors":
                        return competitorsDomain;
                    case "glossary":
                        return glossaryDomain;
                    case "howYouWin":
                        return howYouWinDomain;
                    default:
                        return overviewDomain;
                    }
                }
                onLoaded: {
                    scroller.contentY = 0;
                    fade.restart();
                }

                NumberAnimation {
                    id: fade
                    target: domainContent.item
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 140
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }

    Component {
        id: overviewDomain
        IntelligenceOverviewDomain {
            intelligence: controller
        }
    }
    Component {
        id: productsDomain
        IntelligenceProductsDomain {
            intelligence: controller
        }
    }
    Component {
        id: buyersDomain
        IntelligenceBuyersDomain {
            intelligence: controller
        }
    }
    Component {
        id: marketsDomain
        IntelligenceMarketsDomain {
            intelligence: controller
        }
    }
    Component {
        id: competitorsDomain
        IntelligenceCompetitorsDomain {
            intelligence: controller
        }
    }
    Component {
        id: glossaryDomain
        IntelligenceGlossaryDomain {
            intelligence: controller
        }
    }
    Component {
        id: howYouWinDomain
        IntelligenceHowYouWinDomain {
            intelligence: controller
        }
    }
}
