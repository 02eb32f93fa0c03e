# Checks of what gets installed and of the manual page.
add_test(NAME install_into_destdir
  COMMAND sh "${PROJECT_SOURCE_DIR}/tests/packaging/install_check.sh"
          "${CMAKE_COMMAND}" "${PROJECT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}" "$<CONFIG>")

add_test(NAME man_page_formats_cleanly
  COMMAND sh "${PROJECT_SOURCE_DIR}/tests/packaging/man_check.sh"
          "${PROJECT_SOURCE_DIR}/doc/corvane.1")
set_tests_properties(man_page_formats_cleanly PROPERTIES SKIP_RETURN_CODE 77)

add_test(NAME debian_package_builds
  COMMAND sh "${PROJECT_SOURCE_DIR}/tests/packaging/deb_check.sh"
          "${CMAKE_CPACK_COMMAND}" "${PROJECT_BINARY_DIR}" "$<TARGET_FILE:corvane>"
          "${PROJECT_SOURCE_DIR}" "$<BOOL:${CORVANE_FORTIFY}>")
set_tests_properties(debian_package_builds PROPERTIES SKIP_RETURN_CODE 77)

add_test(NAME licence_agrees_everywhere
  COMMAND sh "${PROJECT_SOURCE_DIR}/tests/packaging/licence_check.sh"
          "${PROJECT_SOURCE_DIR}" "$<TARGET_FILE:corvane>")

add_test(NAME nightly_job_examples_work
  COMMAND sh "${PROJECT_SOURCE_DIR}/tests/packaging/nightly_check.sh"
          "$<TARGET_FILE:corvane>" "${PROJECT_SOURCE_DIR}/examples" "${PROJECT_SOURCE_DIR}/examples")
