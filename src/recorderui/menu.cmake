# The tray menu: its content, the next meeting and what matters now, the
# window it drops in, the tray icon's picture and the developer preview board.
list(APPEND RECORDERUI_SOURCES
    OrvoMenuModel.cpp OrvoMenuModel.h
    OrvoMenuPopup.cpp OrvoMenuPopup.h
    OrvoMenuSections.cpp OrvoMenuSections.h
    OrvoTrayArt.cpp OrvoTrayArt.h
)
list(APPEND RECORDERUI_QML_FILES
    qml/OrvoAideNowSection.qml
    qml/OrvoKeptRecordings.qml
    qml/OrvoMenuBullet.qml
    qml/OrvoMenuContent.qml
    qml/OrvoMenuSwitch.qml
    qml/OrvoNextMeetingSection.qml
)
