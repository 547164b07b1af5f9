# The "Meeting capture" settings page: its model (the recorder switches, the
# summaries card, the kept-audio note), the dictionary list and the views.
list(APPEND RECORDERUI_SOURCES
    OrvoDictionaryModel.cpp OrvoDictionaryModel.h
    OrvoSettingsModel.cpp OrvoSettingsModel.h
)
list(APPEND RECORDERUI_QML_FILES
    qml/OrvoDictionaryView.qml
    qml/OrvoSettingsSection.qml
    qml/OrvoSettingsView.qml
    qml/OrvoSpeechModelCard.qml
    qml/OrvoTextField.qml
    qml/OrvoToggleSwitch.qml
    qml/SettingToggleRow.qml
)
