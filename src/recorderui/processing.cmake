# The processing that turns a stopped recording into a stored, summarised meeting.
list(APPEND RECORDERUI_SOURCES
    OrvoPostRecording.cpp OrvoPostRecording.h OrvoPostRecordingKept.cpp
)
