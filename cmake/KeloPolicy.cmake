# The build policy every target of ours gets, carried by one INTERFACE target.
add_library(kelo_policy INTERFACE)
target_compile_features(kelo_policy INTERFACE cxx_std_20)
target_compile_definitions(kelo_policy INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_USE_QSTRINGBUILDER
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_BEFORE=0x060400
  KELO_VERSION="${PROJECT_VERSION}")
target_compile_options(kelo_policy INTERFACE -Wall -Wextra -Winvalid-pch)

# ccache when present; CCACHE_BASEDIR lets a fresh clone in another folder hit the cache.
find_program(KELO_CCACHE ccache)
if(KELO_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${KELO_CCACHE})
endif()
