# The one version of every program, from project(): "DtrVersion.h" in the build tree.
configure_file(${CMAKE_CURRENT_LIST_DIR}/DtrVersion.h.in ${CMAKE_BINARY_DIR}/generated/DtrVersion.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
