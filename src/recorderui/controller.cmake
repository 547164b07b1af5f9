# The widget's state machine.
list(APPEND RECORDERUI_SOURCES
    OrvoWidgetController.cpp OrvoWidgetController.h
    PostRecording.h
)
