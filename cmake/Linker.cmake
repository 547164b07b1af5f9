# Linking and archives. The test programs link the project's libraries
# statically, and with GNU ld their linking took as long as compiling the
# whole of src/. mold links them several times faster (lld nearly as fast);
# it is used when installed (tools/debian-packages.txt lists it).
# -DPH_LINKER=bfd (or lld, gold) chooses another.
set(PH_LINKER "" CACHE STRING "Linker for the project's programs: mold, lld, gold or bfd (empty: mold when installed)")
set(_ph_linker "${PH_LINKER}")
if(_ph_linker STREQUAL "")
    find_program(PH_MOLD_PROGRAM mold)
    if(PH_MOLD_PROGRAM)
        set(_ph_linker mold)
    endif()
endif()
if(_ph_linker AND NOT _ph_linker STREQUAL "bfd")
    add_link_options(-fuse-ld=${_ph_linker})
endif()

# Thin archives: a static library only lists its objects instead of copying
# them, so making the project's 40 archives costs next to nothing.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcTP <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qTP <TARGET> <LINK_FLAGS> <OBJECTS>")
