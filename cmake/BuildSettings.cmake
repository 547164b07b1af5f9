# Settings of the build: the values written into the application's information
# dictionary (Info.json). An empty value leaves the key out, so the application
# falls back to its built-in default for that key.

set(PH_DEFAULT_API_BASE_URL "https://api.parleyhound.app/" CACHE STRING
    "Built-in production backend, used when API_BASE_URL is not set")
set(PH_DEFAULT_LIVE_COACH_BASE_URL "https://coach-dev.parleyhound.app/" CACHE STRING
    "Built-in development live-coach backend, used when LIVE_COACH_BASE_URL is not set")

set(API_BASE_URL "" CACHE STRING "Backend REST base URL (ends with /)")
set(LIVE_COACH_BASE_URL "" CACHE STRING "Live-coach backend base URL (ends with /)")
set(USE_LIVE_COACH_BACKEND "" CACHE STRING "ON, OFF or empty (default)")
set(USE_CHAT_STREAMING "" CACHE STRING "ON, OFF or empty (default)")
set(USE_LIVE_COACH_V2 "" CACHE STRING "ON, OFF or empty (default)")

# A user build by default: no developer switch acts (core/BuildKind.h). The
# tests are developer builds whatever this says.
option(PH_DEVELOPER_BUILD "Developer build of the application: enables developer-only switches" OFF)
# A build folder configured while developer builds were the default holds ON
# without anyone having chosen it: it becomes a user build once. (A first
# configure has no cache file yet, so a -DPH_DEVELOPER_BUILD=ON there stays.)
if(EXISTS ${CMAKE_BINARY_DIR}/CMakeCache.txt AND NOT DEFINED PH_USER_BUILD_DEFAULT_SEEN)
    set(PH_DEVELOPER_BUILD OFF CACHE BOOL "Developer build of the application: enables developer-only switches" FORCE)
endif()
set(PH_USER_BUILD_DEFAULT_SEEN ON CACHE INTERNAL "")

set(GOOGLE_CLIENT_ID "730261958847-t3kw7rzd0mnc5yhxe8vbq2lfo6sa1gju.apps.googleusercontent.com" CACHE STRING
    "OAuth client id of the Google sign-in (installed application)")
set(PH_BUILD_NUMBER "" CACHE STRING "Build number shown in crash reports (\"?\" when empty)")
