import QtQuick
import Parleyhound.Canvas

// How the cue views come and go. What `delegate` builds for `value` slides
// up CanvasMotion.cueShift (4 pt) into place while fading in, and slides
// down as much while fading out once `value` is absent (null or undefined).
// A value of another identity (by `keyOf`) replaces the shown one: the old
// content leaves, still showing what it showed, while the new one arrives;
// a value of the same identity updates the shown content in place. The
// height follows the arriving content with the same ease-out, so whatever
// lies below moves along. What is there when the view is made shows at once.
//   CueTransition {
//       value: pill
//       keyOf: p => p.frame.id
//       delegate: CuePillView { property var value; pillState: value }
//   }
// The delegate's root declares `property var value`; its width is the
// transition's.
Item {
    id: root

    property var value: null
    // A value's identity; without it every present value is the same one.
    property var keyOf: null
    property Component delegate: null
    // How far content moves on its way; 0 makes a plain fade.
    property real shift: CanvasMotion.cueShift
    readonly property bool present: root.value !== undefined && root.value !== null
    // The shown content (null while nothing shows) and how many contents
    // are on their way in or out.
    readonly property Item content: root.current ? root.current.content : null
    property int moving: 0

    // Inner workings: the arriving content's holder; made.
    property var current: null
    property bool ready: false

    // Takes no place in a column while nothing shows or moves.
    visible: root.current !== null || root.moving > 0
    implicitWidth: root.current ? root.current.implicitWidth : 0
    implicitHeight: root.current ? root.current.implicitHeight : 0

    Behavior on implicitHeight {
        enabled: root.moving > 0
        NumberAnimation {
            duration: CanvasMotion.cueDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: CanvasMotion.easeOut
        }
    }

    onValueChanged: root.sync()
    onDelegateChanged: root.sync()
    Component.onCompleted: {
        root.sync();
        root.ready = true;
    }

    function keyFor(value) {
        const identity = root.keyOf;
        return identity ? identity(value) : true;
    }

    function sync() {
        // Read here: the binding of `present` may not have seen the change yet.
        const present = root.value !== undefined && root.value !== null;
        const key = present ? root.keyFor(root.value) : undefined;
        if (root.current !== null && (!present || root.current.key !== key)) {
            // Under way before the height lets go of it, so that animates.
            const old = root.current;
            old.parent = departures;
            old.leave(root.ready);
            root.current = null;
        }
        if (!present || root.delegate === null)
            return;
        if (root.current !== null) {
            root.current.content.value = root.value;
            return;
        }
        const slot = slotComponent.createObject(arrivals, {key: key});
        slot.content = root.delegate.createObject(slot, {value: root.value});
        slot.content.width = Qt.binding(() => slot.width);
        slot.arrive(root.ready);
        root.current = slot;
    }

    // The arriving content first, so it is the one found by name.
    Item {
        id: arrivals
        width: root.width
    }
    Item {
        id: departures
        width: root.width
    }

    Component {
        id: slotComponent

        Item {
            id: slot

            property var key
            property Item content: null
            property bool leaving: false
            property bool inMotion: false

            width: root.width
            implicitWidth: slot.content ? slot.content.implicitWidth : 0
            implicitHeight: slot.content ? slot.content.implicitHeight : 0
            height: slot.implicitHeight
            opacity: 0
            y: root.shift

            onInMotionChanged: root.moving += slot.inMotion ? 1 : -1

            function arrive(animated) {
                slot.go(1, 0, animated);
            }
            function leave(animated) {
                slot.leaving = true;
                slot.go(0, root.shift, animated);
            }
            function go(opacity, y, animated) {
                motion.stop();
                if (!animated || CanvasMotion.cueDuration <= 0) {
                    slot.opacity = opacity;
                    slot.y = y;
                    slot.settle();
                    return;
                }
                fade.to = opacity;
                shift.to = y;
                slot.inMotion = true;
                motion.start();
            }
            function settle() {
                slot.inMotion = false;
                if (slot.leaving)
                    slot.destroy();
            }

            ParallelAnimation {
                id: motion
                onFinished: slot.settle()
                NumberAnimation {
                    id: fade
                    target: slot
                    property: "opacity"
                    duration: CanvasMotion.cueDuration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: CanvasMotion.easeOut
                }
                NumberAnimation {
                    id: shift
                    target: slot
                    property: "y"
                    duration: CanvasMotion.cueDuration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: CanvasMotion.easeOut
                }
            }
        }
    }
}
