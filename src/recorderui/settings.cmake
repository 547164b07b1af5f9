# The "Meeting capture" settings page.
list(APPEND RECORDERUI_QML_FILES
    qml/OrvoSettingsView.qml
)
