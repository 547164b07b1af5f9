# The floating widget's forms and their root.
list(APPEND RECORDERUI_QML_FILES
    qml/OrvoWidgetRoot.qml
)
