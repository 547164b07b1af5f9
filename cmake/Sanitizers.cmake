# Sanitizers for every compiled file and link of the build:
# -DPH_SANITIZE=address,undefined (what `make sanitize` builds in
# build-sanitize). Frame pointers stay, for whole stacks in the reports.
# Whether an UndefinedBehaviorSanitizer report stops the program is chosen when
# it runs (UBSAN_OPTIONS=halt_on_error=1, set by `make sanitize`).
# Every test program links the libraries statically, so the build's size is
# what one instrumented program weighs, times a few hundred. Three things keep
# it to about 14 GB instead of well over a hundred:
#  - debug information is line tables only, compressed (-g1 -gz): reports
#    keep their file and line;
#  - UndefinedBehaviorSanitizer leaves out its per-access checks (alignment,
#    null, pointer-overflow): they are nine tenths of its code and static data,
#    one record per member access in every inlined template; a null access
#    still ends in AddressSanitizer's report with its stack, and the checks
#    that stay are the arithmetic, bounds, enum, bool, return and vptr ones;
#  - relative relocations are packed (-z pack-relative-relocs), which the
#    system's loader reads.

# GCC's flow analysis sees the sanitizers' checks as paths where optional
# values are read uninitialised; those warnings are noise in this build only.
if(PH_SANITIZE)
    add_compile_options(-fsanitize=${PH_SANITIZE} -fno-omit-frame-pointer -g1 -gz)
    if(PH_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize=alignment,null,pointer-overflow)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    add_link_options(-fsanitize=${PH_SANITIZE} -gz LINKER:-z,pack-relative-relocs)
endif()
