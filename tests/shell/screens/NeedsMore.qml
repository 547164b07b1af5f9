import QtQuick

// A screen that requires a value its host does not hand over.
Item {
    required property QtObject router
}
