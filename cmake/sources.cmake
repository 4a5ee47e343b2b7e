# A static library from every .cpp below a folder; an interface library while
# the folder has none yet.
function(kt_folder_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# A loadable plug-in: no lib prefix, only VSTPluginMain exported, and outside
# the sanitizer builds no shared library but libc, libm and the loader.
# Unused sections are dropped at link time: the static C++ runtime's objects
# come in whole for one function each, and their unused parts would
# otherwise ask the C library for symbols of newer versions (random_device's
# arc4random, needing glibc 2.36) than anything the plug-in calls.
function(kt_plugin_module target output_name)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${output_name})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin.map -Wl,-z,defs)
  if(NOT KT_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL
                        -Wl,--gc-sections)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/plugin.map)
endfunction()
