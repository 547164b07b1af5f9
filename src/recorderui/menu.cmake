# The tray menu: its content, the next meeting and what matters now.
list(APPEND RECORDERUI_QML_FILES
    qml/OrvoMenuContent.qml
)
