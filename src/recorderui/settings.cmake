# The "Meeting capture" settings page: its model (the recorder switches, the
# summaries card, the kept-audio note) and the views; the Dictionary card
# shows the meeting library's list.
list(APPEND RECORDERUI_SOURCES
    OrvoSettingsModel.cpp OrvoSettingsModel.h
)
list(APPEND RECORDERUI_QML_FILES
    qml/OrvoSettingsView.qml
    qml/OrvoSpeechModelCard.qml
    qml/OrvoTextField.qml
    qml/SettingToggleRow.qml
)
