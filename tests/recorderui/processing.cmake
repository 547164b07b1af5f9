# Tests of the recorder's processing part.
# A stopped recording to a stored meeting: hand-made recordings and the
# recording coordinator with a scripted recognizer, iCalendar fixtures, the
# development backend for the upload and the usage event.
ph_add_test(tst_postrecording LABEL recorderui
    SOURCES tst_postrecording.cpp ProcessingRig.h ../core/SessionFixture.h ../support/ReadOnlyFolder.h ../support/RecordingRig.h
        ../support/ScriptedRecognizer.h
    LIBS ph_platform_fake ph_platform_audio_fake ph_recorderui ph_devserver ph_platform TIMEOUT 300)
# Summaries the local model server writes, over the fake server.
ph_add_test(tst_modelsummaries LABEL recorderui
    SOURCES tst_modelsummaries.cpp ProcessingRig.h
    LIBS ph_recorderui ph_devserver ph_platform nlohmann_json::nlohmann_json TIMEOUT 300)
