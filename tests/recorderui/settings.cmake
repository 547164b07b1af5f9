# Tests of the "Meeting capture" settings page: its rules and models, and the
# page drawn in the settings tab (pictures in build/screenshots/recorderui).
ph_add_test(tst_orvosettings LABEL recorderui SOURCES tst_orvosettings.cpp LIBS ph_intelligence_scripted ph_recorderui)
ph_add_test(tst_orvosettingsview LABEL recorderui SOURCES tst_orvosettingsview.cpp
    LIBS ph_platform_fake ph_recorderui ph_meetinglibrary ph_dashboard ph_devserver Qt6::Quick)
target_compile_definitions(tst_orvosettingsview PRIVATE PH_SCREENSHOT_DEFAULT_DIR="${CMAKE_BINARY_DIR}/screenshots")
