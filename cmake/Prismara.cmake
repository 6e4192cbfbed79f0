# Helpers so that each folder's CMakeLists.txt stays a few lines long.

include(PrecompiledHeaders)

# Sources under the calling folder, minus sub-folders that are targets of their
# own (they have a CMakeLists.txt).
function(_prismara_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE nested LIST_DIRECTORIES false CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(cm IN LISTS nested)
    get_filename_component(sub ${cm} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${sub}/")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# prismara_library(<target> [EXCLUDE <subdir>...] [DEPS <lib>...] [RESOURCES <qrc>...])
# Builds every .cpp/.h under the calling folder (recursively, minus EXCLUDE
# sub-folders and sub-folders with their own CMakeLists.txt) into a static library whose include root is the source tree.
function(prismara_library target)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS;RESOURCES" ${ARGN})
  _prismara_sources(sources)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${target} STATIC ${sources} ${ARG_RESOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  prismara_use_pch(${target} LIBRARY ${ARG_DEPS})
endfunction()

# prismara_test(<target> [LABELS <label>...] [LIBS <lib>...] [ENV <VAR=value>...] [FIXTURES <name>...]
#               [HANG_RETRY_SECONDS <n>])
# One GoogleTest executable from every .cpp under the calling folder; the
# shared main starts a QApplication, so widget tests run offscreen.
function(prismara_test target)
  cmake_parse_arguments(ARG "" "HANG_RETRY_SECONDS" "LIBS;LABELS;ENV;FIXTURES" ${ARGN})
  _prismara_sources(sources)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE test_support ${ARG_LIBS})
  prismara_use_pch(${target} TEST)
  if(ARG_HANG_RETRY_SECONDS)
    # Run once more only when it hangs (tests/support/retry-on-hang.sh says why).
    add_test(NAME ${target} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/retry-on-hang.sh
             ${ARG_HANG_RETRY_SECONDS} $<TARGET_FILE:${target}>)
  else()
    add_test(NAME ${target} COMMAND ${target})
  endif()
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1;${ARG_ENV}"
    TIMEOUT 1200)
  if(ARG_LABELS)
    set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_FIXTURES)
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()
