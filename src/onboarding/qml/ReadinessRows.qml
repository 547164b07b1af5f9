import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The readiness list: one row per capability, a hairline between rows.
Column {
    id: root

    required property CapabilityListModel model

    objectName: "readinessRows"
    spacing: 0

    Repeater {
        model: root.model

        Column {
            id: entry

            required property string capabilityId
            required property string name
            required property string promise
            required property string capabilityState
            required property int have
            required property int want
            required property string unlock
            required property bool isFirst

            width: root.width
            spacing: 0

            Item {
                visible: !entry.isFirst
                width: parent.width
                height: 23
                Rectangle {
                    objectName: "hairline"
                    y: 11
                    width: parent.width
                    height: 1
                    color: Theme.phHair
                }
            }
            CapabilityRow {
                width: parent.width
                capabilityId: entry.capabilityId
                name: entry.name
                promise: entry.promise
                capabilityState: entry.capabilityState
                have: entry.have
                want: entry.want
                unlock: entry.unlock
            }
        }
    }
}
