# Precompiled headers: most of a translation unit's compile time is parsing
# Qt's and the standard library's headers. A few host targets each compile
# one header set once; every library and test built by the helpers in
# Prismara.cmake reuses its host's set.
#
# GCC takes a precompiled header only when every macro the host defined is
# defined alike where it is used (more macros are fine) and -fPIC matches.
# So each host links no more Qt modules than all its users do, and none links
# Qt6::Test (it defines QT_TESTLIB_LIB, which the libraries lack). A header set names
# only headers every user can find, since ccache's preprocessor pass reads
# the headers themselves. ccache hashes a small checksum file beside each
# header instead of the header (see pch-launcher.sh and scripts/build).
option(PRISMARA_PCH "Reuse precompiled Qt and standard headers" ON)

set(_prismara_pch_std
  <algorithm> <array> <atomic> <cmath> <functional> <memory> <optional> <stdexcept> <string> <vector>)
set(_prismara_pch_core
  <QByteArray> <QBuffer> <QDate> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QList>
  <QMutex> <QObject> <QPointer> <QRegularExpression> <QString> <QStringList> <QThread> <QTimer> <QVariant>)
set(_prismara_pch_widgets
  <QApplication> <QCheckBox> <QColor> <QComboBox> <QDialog> <QHBoxLayout> <QHeaderView> <QImage> <QKeyEvent>
  <QLabel> <QLineEdit> <QMenu> <QPainter> <QPushButton> <QToolButton> <QVBoxLayout> <QWidget>)
set(_prismara_pch_tests
  <QSqlDatabase> <QSqlError> <QSqlQuery> <QTemporaryDir> <gtest/gtest.h>)

# _prismara_pch_host(<name> LIBS <lib>... HEADERS <header>...)
function(_prismara_pch_host name)
  if(NOT PRISMARA_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Only here so that the precompiled headers have a target.\n")
  endif()
  add_library(${name} STATIC ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF
    CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/pch-launcher.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# Called once the compile options are set, so the hosts build as their users do.
function(prismara_pch_hosts)
  _prismara_pch_host(prismara_pch_core LIBS Qt6::Core HEADERS ${_prismara_pch_std} ${_prismara_pch_core})
  _prismara_pch_host(prismara_pch_widgets LIBS Qt6::Core Qt6::Gui Qt6::Widgets
                     HEADERS ${_prismara_pch_std} ${_prismara_pch_core} ${_prismara_pch_widgets})
endfunction()

# The tests' host also holds GoogleTest and Qt SQL, which every test links.
function(prismara_pch_test_host)
  _prismara_pch_host(prismara_pch_tests LIBS GTest::gtest GTest::gmock Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql
                     HEADERS ${_prismara_pch_std} ${_prismara_pch_core} ${_prismara_pch_widgets} ${_prismara_pch_tests})
endfunction()

# True when <libs> reach Qt6::Widgets through the project's own libraries.
function(_prismara_links_widgets out)
  set(result FALSE)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib STREQUAL "Qt6::Widgets")
      set(result TRUE)
      break()
    endif()
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      if(NOT imported)
        get_target_property(more ${lib} INTERFACE_LINK_LIBRARIES)
        if(more)
          list(APPEND pending ${more})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# prismara_use_pch(<target> LIBRARY|TEST <libs>...)
function(prismara_use_pch target kind)
  if(NOT PRISMARA_PCH)
    return()
  endif()
  if(kind STREQUAL "TEST")
    set(host prismara_pch_tests)
  else()
    _prismara_links_widgets(widgets ${ARGN})
    if(widgets)
      set(host prismara_pch_widgets)
    else()
      set(host prismara_pch_core)
    endif()
  endif()
  if(TARGET ${host})
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()
