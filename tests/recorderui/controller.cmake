# Tests of the recorder's controller part.
ph_add_test(tst_widgetcontroller LABEL recorderui
    SOURCES tst_widgetcontroller.cpp ../support/RecordingRig.h ../support/ScriptedRecognizer.h
    LIBS ph_recorderui ph_platform TIMEOUT 300)
