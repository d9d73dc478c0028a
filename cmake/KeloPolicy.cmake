# The build policy every target of ours gets, carried by one INTERFACE target,
# and kelo_sources(), through which every folder adds its sources.
include(CheckLinkerFlag)

add_library(kelo_policy INTERFACE)
target_compile_features(kelo_policy INTERFACE cxx_std_20)
target_compile_definitions(kelo_policy INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_USE_QSTRINGBUILDER
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_BEFORE=0x060400
  KELO_VERSION="${PROJECT_VERSION}")
# In a unity batch every source but the batch file counts as a header to GCC,
# which then warns about any class of ours holding a file-local type (clang, which
# builds the fuzz entries, has no such warning and would warn about the option).
target_compile_options(kelo_policy INTERFACE -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

# Debug builds carry line tables only (enough for backtraces and stepping by
# line): full debug information triples the objects and the link time of every
# test executable. KELO_FULL_DEBUG_INFO=ON brings variables back for gdb.
option(KELO_FULL_DEBUG_INFO "Full debug information in Debug builds" OFF)
if(NOT KELO_FULL_DEBUG_INFO)
  target_compile_options(kelo_policy INTERFACE $<$<CONFIG:Debug>:-g1>)
endif()

# lld links the sixty test executables several times faster than ld.bfd.
check_linker_flag(CXX -fuse-ld=lld KELO_HAVE_LLD)
if(KELO_HAVE_LLD)
  target_link_options(kelo_policy INTERFACE -fuse-ld=lld)
endif()

# Every test executable carries the whole core's line tables: compressed, a
# build folder takes a fraction of the disk (CI and several checkouts share one).
check_linker_flag(CXX -Wl,--compress-debug-sections=zlib KELO_HAVE_COMPRESSED_DEBUG)
if(KELO_HAVE_COMPRESSED_DEBUG)
  target_link_options(kelo_policy INTERFACE $<$<CONFIG:Debug>:-Wl,--compress-debug-sections=zlib>)
endif()

# KELO_SANITIZE (scripts/test-sanitized): every target of ours compiled and
# linked with AddressSanitizer and UndefinedBehaviorSanitizer ("address") or
# ThreadSanitizer ("thread"). Frame pointers keep the reports' stacks whole;
# -O1 keeps the instrumented suite within its time-outs.
set(KELO_SANITIZE "" CACHE STRING "Sanitizers to build with: address (with undefined) or thread")
if(KELO_SANITIZE STREQUAL "address")
  set(KELO_SANITIZER_FLAGS -fsanitize=address,undefined)
elseif(KELO_SANITIZE STREQUAL "thread")
  set(KELO_SANITIZER_FLAGS -fsanitize=thread)
elseif(NOT KELO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KELO_SANITIZE is address, thread or empty, not ${KELO_SANITIZE}")
endif()
if(KELO_SANITIZER_FLAGS)
  target_compile_options(kelo_policy INTERFACE ${KELO_SANITIZER_FLAGS} -fno-omit-frame-pointer -O1)
  target_link_options(kelo_policy INTERFACE ${KELO_SANITIZER_FLAGS})
endif()

# ccache when present. The repository's root is the base directory (also for the
# fuzz build, whose source folder is fuzz/ but whose readers and build folder lie
# beside it) and the working directory is left out of the hash, so a fresh clone
# in another folder hits the objects a first clone compiled.
find_program(KELO_CCACHE ccache)
if(KELO_CCACHE)
  cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH KELO_REPOSITORY_ROOT)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${KELO_REPOSITORY_ROOT} CCACHE_NOHASHDIR=1
      "CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime"
      ${KELO_CCACHE})
endif()

# Unity build: a folder's .cpp files compile in batches, each batch one file
# that includes them. The batch files name their sources by relative path
# (CMake's own unity files use absolute paths, which no other clone can hit).
option(KELO_UNITY_BUILD "Compile each folder's sources in batches" ON)
set(KELO_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")

# kelo_sources(<target> <file>... [ALONE <file>...])
# Adds the current folder's sources to <target>. Files after ALONE compile on
# their own (for instance because they carry options of their own).
function(kelo_sources target)
  cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
  target_sources(${target} PRIVATE ${ARG_UNPARSED_ARGUMENTS} ${ARG_ALONE})
  if(NOT KELO_UNITY_BUILD)
    return()
  endif()
  set(batched)
  foreach(file IN LISTS ARG_UNPARSED_ARGUMENTS)
    if(file MATCHES "\\.cpp$")
      list(APPEND batched ${file})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${target}_${folder}" stem)
  set(batch 0)
  set(content "")
  set(in_batch 0)
  foreach(file IN LISTS batched)
    file(RELATIVE_PATH include_path ${CMAKE_CURRENT_BINARY_DIR}/unity ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    string(APPEND content "#include \"${include_path}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL KELO_UNITY_BATCH_SIZE)
      kelo_write_unity_batch(${target} ${stem}_${batch} "${content}")
      math(EXPR batch "${batch} + 1")
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    kelo_write_unity_batch(${target} ${stem}_${batch} "${content}")
  endif()
  # The batched files stay in the target (for moc and IDEs) but compile only
  # through their batch.
  set_source_files_properties(${batched} TARGET_DIRECTORY ${target}
    PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

function(kelo_write_unity_batch target name content)
  set(path ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}.cpp)
  file(CONFIGURE OUTPUT ${path} CONTENT "// Generated by the build: one unity batch.\n${content}")
  target_sources(${target} PRIVATE ${path})
  set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
endfunction()
