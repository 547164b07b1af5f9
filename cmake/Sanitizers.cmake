# Sanitizers for every compiled file and link of the build:
# -DPH_SANITIZE=address,undefined (what `make sanitize` builds in
# build-sanitize). Frame pointers stay, for whole stacks in the reports.
# Whether an UndefinedBehaviorSanitizer report stops the program is chosen when
# it runs (UBSAN_OPTIONS=halt_on_error=1, set by `make sanitize`).
set(PH_SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize=...), e.g. address,undefined")

# GCC's flow analysis sees the sanitizers' checks as paths where optional
# values are read uninitialised; those warnings are noise in this build only.
if(PH_SANITIZE)
    add_compile_options(-fsanitize=${PH_SANITIZE} -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    add_link_options(-fsanitize=${PH_SANITIZE})
endif()
