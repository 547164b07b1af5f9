# The widget's state machine and the processing that turns a stopped
# recording into a stored, summarised meeting.
list(APPEND RECORDERUI_SOURCES
    OrvoWidgetController.cpp OrvoWidgetController.h
)
