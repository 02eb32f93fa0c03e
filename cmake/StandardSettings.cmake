# Sanitizer builds are a setting of the one build, not a fork of it: every
# target that links corvane_settings (the library, and through it the
# program, the tests and the fuzz targets) is built and linked with them.
add_library(corvane_settings INTERFACE)
if(CORVANE_SANITIZE)
  target_compile_options(corvane_settings INTERFACE
    -fsanitize=${CORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(corvane_settings INTERFACE -fsanitize=${CORVANE_SANITIZE})
endif()

# Debian's usual hardening, so the package is built the way dpkg-buildflags
# would build it: checked string and memory functions where the compiler
# optimises (they need it; the sanitizers check the same calls themselves),
# and relocations resolved at start and made read-only.
if(CORVANE_SANITIZE)
  set(CORVANE_FORTIFY 0)
else()
  set(CORVANE_FORTIFY "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
endif()
target_compile_options(corvane_settings INTERFACE
  "$<${CORVANE_FORTIFY}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
target_link_options(corvane_settings INTERFACE -Wl,-z,relro -Wl,-z,now)
