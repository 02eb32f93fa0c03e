# Warnings are always on; they only become errors where we ask for it, so a
# newer compiler never breaks a user's build.
add_library(corvane_warnings INTERFACE)
target_compile_options(corvane_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${CORVANE_WARNINGS_AS_ERRORS}>:-Werror>)
