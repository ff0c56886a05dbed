# How targets see each other's headers. Every header is included by its path from the top of the
# tree ("engine/core/Engine.h"), but no target gets the top of the tree on its include path: each
# library publishes an include root of its own in the build tree that holds only its own folder
# (a link to it), so a file reaches a library's headers only through linking that library.

set(GOLF_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include")

# The include root of TARGET, made if needed.
function(_golf_include_root target out)
  set(root "${GOLF_INCLUDE_ROOTS}/${target}")
  file(MAKE_DIRECTORY "${root}")
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

# How TARGET passes an include root on: to what links it (libraries) or to itself (programs).
function(_golf_add_root target root)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

# golf_publish_folder(TARGET [FOLDER]): TARGET's headers are those of FOLDER (a path from the top
# of the tree; default the folder of the calling CMakeLists.txt).
function(golf_publish_folder target)
  if(ARGC GREATER 1)
    set(folder "${ARGV1}")
  else()
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  _golf_include_root(${target} root)
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT IS_SYMLINK "${root}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  _golf_add_root(${target} "${root}")
endfunction()

# golf_publish_headers(TARGET FILE...): TARGET's headers are only the listed files of the calling
# folder (for a library that is a part of its folder).
function(golf_publish_headers target)
  _golf_include_root(${target} root)
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  file(MAKE_DIRECTORY "${root}/${folder}")
  foreach(header IN LISTS ARGN)
    if(NOT IS_SYMLINK "${root}/${folder}/${header}")
      file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${header}" "${root}/${folder}/${header}" SYMBOLIC)
    endif()
  endforeach()
  _golf_add_root(${target} "${root}")
endfunction()
