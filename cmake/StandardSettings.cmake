# Sanitizer builds are a setting of the one build, not a fork of it: every
# target that links corvane_settings (the library, and through it the
# program, the tests and the fuzz targets) is built and linked with them.
add_library(corvane_settings INTERFACE)
if(CORVANE_SANITIZE)
  target_compile_options(corvane_settings INTERFACE
    -fsanitize=${CORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(corvane_settings INTERFACE -fsanitize=${CORVANE_SANITIZE})
endif()
