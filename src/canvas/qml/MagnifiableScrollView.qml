import QtQuick
import QtQuick.Controls.Basic

// A two-way scrolling viewport whose content is laid out at one fixed width
// and drawn scaled about its top-left corner; the scroll range follows the
// scaled size. A pinch (or Ctrl+wheel) zooms live, clamped, and commits the
// clamped factor; a double click returns to 100 %. The committed factor is
// the caller's: `magnify` asks for a new one.
Item {
    id: root

    property real minMagnification: 0.4
    property real maxMagnification: 1.6
    property real contentWidth: 1120
    property real magnification: 1.0
    // The running factor of a pinch in progress; 1 between pinches.
    property real gestureScale: 1.0
    readonly property real effectiveMagnification: Math.min(Math.max(root.magnification * root.gestureScale, root.minMagnification), root.maxMagnification)
    readonly property real boardHeight: board.implicitHeight
    default property alias content: board.data

    // A double click asks for `value`, animated.
    signal magnify(real value, bool animated)
    // A pinch's end or a Ctrl+wheel step asks for the committed factor times
    // `factor`, clamped.
    signal scaleBy(real factor)

    Flickable {
        id: flick
        objectName: "boardScroll"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: Math.max(root.contentWidth * root.effectiveMagnification, width)
        contentHeight: Math.max(root.boardHeight * root.effectiveMagnification, height)
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

        // Under the cards, the size of the scroll area: the pinch, Ctrl+wheel
        // and double click act wherever no card takes the event.
        Item {
            objectName: "zoomSurface"
            width: flick.contentWidth
            height: flick.contentHeight

            PinchHandler {
                id: pinch
                target: null
                property real startScale: 1.0
                onActiveChanged: {
                    if (active) {
                        startScale = pinch.scale;
                    } else {
                        const factor = root.gestureScale;
                        root.gestureScale = 1.0;
                        root.scaleBy(factor);
                    }
                }
                onScaleChanged: {
                    if (!active)
                        return;
                    const factor = pinch.scale / startScale;
                    root.gestureScale = Math.abs(factor - 1) < 0.01 ? 1.0 : factor;
                }
            }

            WheelHandler {
                objectName: "ctrlWheel"
                target: null
                acceptedModifiers: Qt.ControlModifier
                onWheel: event => {
                    const steps = event.angleDelta.y / 120;
                    if (steps !== 0)
                        root.scaleBy(Math.pow(1.1, steps));
                }
            }

            TapHandler {
                objectName: "doubleTap"
                onDoubleTapped: root.magnify(1.0, true)
            }
        }

        Item {
            id: board
            objectName: "scaledBoard"
            width: root.contentWidth
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
            height: implicitHeight
            scale: root.effectiveMagnification
            transformOrigin: Item.TopLeft
        }
    }
}
