# orvanne_library(<name> [FOLDERS <dirs>...] [INCLUDE <dir>] [DEPS <targets>...] [EXCLUDE <files>...] [KERNEL]):
# a static library of every .cpp in the given folders of the calling folder (default: the calling folder itself)
# but the EXCLUDE files (relative to the calling folder), with INCLUDE (default: the calling folder) on its include
# path; tests link it through orvanne_test_deps. KERNEL marks the libraries signal processing may use, which the
# DSP tests and benchmarks link alone (orvanne_kernel_deps).
function(orvanne_library name)
  cmake_parse_arguments(ARG "KERNEL" "INCLUDE" "FOLDERS;DEPS;EXCLUDE" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS .)
  endif()
  if(NOT ARG_INCLUDE)
    set(ARG_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources "")
  foreach(folder ${ARG_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(ARG_EXCLUDE)
    set(excluded "")
    foreach(file ${ARG_EXCLUDE})
      get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND excluded "${file}")
    endforeach()
    set(kept "")
    foreach(source ${sources})
      get_filename_component(normal "${source}" ABSOLUTE)
      if(NOT normal IN_LIST excluded)
        list(APPEND kept "${source}")
      endif()
    endforeach()
    set(sources ${kept})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  target_link_libraries(orvanne_test_deps INTERFACE ${name})
  if(ARG_KERNEL)
    target_link_libraries(orvanne_kernel_deps INTERFACE ${name})
  endif()
endfunction()

# orvanne_stage_resources(<out-var> [STAGE_DIR <dir>] <files>...): copies each file into the resource folder of
# the bundle staged in <dir> (default ORVANNE_STAGE_DIR, so ORVANNE_STAGE_RESOURCES), once per file and folder
# however many modules name it; <out-var> gets the copy targets.
function(orvanne_stage_resources out_var)
  cmake_parse_arguments(ARG "" "STAGE_DIR" "" ${ARGN})
  set(resources "${ORVANNE_STAGE_RESOURCES}")
  if(ARG_STAGE_DIR)
    set(resources "${ARG_STAGE_DIR}/${ORVANNE_BUNDLE_NAME}/Contents/Resources")
  endif()
  set(stage_targets "")
  foreach(file ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(source "${file}" ABSOLUTE)
    get_filename_component(name "${source}" NAME)
    string(MD5 key "${source}|${resources}")
    set(stage_target orvanne_stage_${key})
    if(NOT TARGET ${stage_target})
      set(staged "${resources}/${name}")
      add_custom_command(OUTPUT "${staged}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${resources}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${staged}"
        DEPENDS "${source}" VERBATIM)
      add_custom_target(${stage_target} DEPENDS "${staged}")
    endif()
    list(APPEND stage_targets ${stage_target})
  endforeach()
  set(${out_var} ${stage_targets} PARENT_SCOPE)
endfunction()

# orvanne_vst_plugin(<target> UNIQUE_ID <4 chars> [OUTPUT_NAME <name>] SOURCES <files>... [RESOURCES <files>...]
#                    [DEPS <targets>...] [NO_INSTALL])
# A VST 2 plug-in: a shared library in the staging folder (ORVANNE_STAGE_DIR) exporting VSTPluginMain and
# nothing else, whose entry point creates the effect registered under UNIQUE_ID. Its resources are staged
# beside it in the component bundle's Resources folder, as `make install` lays them out: the library in the
# install prefix's root and "<bundle>/Contents/Resources" beside it.
set(ORVANNE_VST_ENTRY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../framework/vst/entry/VSTPluginMain.cpp)
set(ORVANNE_VST_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/vst-exports.map)
function(orvanne_vst_plugin target)
  cmake_parse_arguments(ARG "NO_INSTALL" "UNIQUE_ID;OUTPUT_NAME" "SOURCES;RESOURCES;DEPS" ${ARGN})
  string(LENGTH "${ARG_UNIQUE_ID}" id_length)
  if(NOT id_length EQUAL 4)
    message(FATAL_ERROR "orvanne_vst_plugin(${target}): UNIQUE_ID must be four characters")
  endif()
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${target})
  endif()
  add_library(${target} MODULE ${ARG_SOURCES} ${ORVANNE_VST_ENTRY_SOURCE})
  target_compile_definitions(${target} PRIVATE "ORVANNE_VST_UNIQUE_ID=\"${ARG_UNIQUE_ID}\"")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE orvanne_framework ${ARG_DEPS})
  # Hidden visibility leaves the inline functions of the standard library exported; the map hides them too.
  target_link_options(${target} PRIVATE "LINKER:--version-script=${ORVANNE_VST_EXPORTS}")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${ARG_OUTPUT_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${ORVANNE_STAGE_DIR}"
    LINK_DEPENDS "${ORVANNE_VST_EXPORTS}")
  if(ARG_RESOURCES)
    orvanne_stage_resources(stage_targets ${ARG_RESOURCES})
    add_dependencies(${target} ${stage_targets})
  endif()
  if(NOT ARG_NO_INSTALL)
    install(TARGETS ${target} LIBRARY DESTINATION .)
    if(ARG_RESOURCES)
      install(FILES ${ARG_RESOURCES} DESTINATION "${ORVANNE_BUNDLE_NAME}/Contents/Resources")
    endif()
  endif()
endfunction()

# orvanne_gtest(<target> [X11]): registers every test of a GoogleTest executable with CTest. No test inherits a
# display (the X11 tests start their own Xvfb, tests/XvfbDisplay.h) and no test can open a dialog: a message box
# writes one line to standard error and answers at once. X11 marks the executable's tests with the label x11.
function(orvanne_gtest target)
  cmake_parse_arguments(ARG "X11" "" "" ${ARGN})
  set(props ENVIRONMENT "ORVANNE_NO_DIALOGS=1" ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  if(ARG_X11)
    list(APPEND props LABELS x11)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()

# orvanne_effect(<NAME> TARGET <target> UNIQUE_ID <4 chars> OUTPUT_NAME <name> SOURCES <files>... XML <file>
#                KERNEL <kernel library>)
# One of the suite's effects. Its plug class is compiled once into the OBJECT library <target>_effect, which the
# plug-in and the effect's tests link (never a static library: nothing references the unit, so the linker would
# drop it and its factory with it). The sources and the XML file are published, as absolute paths, in the global
# properties ORVANNE_EFFECT_SOURCES_<NAME> and ORVANNE_EFFECT_XML_<NAME>, so that another build (the RTAS
# bundle) can compile the same sources with its own switch and stage the same description.
set(ORVANNE_EFFECTS_DIR ${CMAKE_CURRENT_LIST_DIR}/../effects)
function(orvanne_effect name)
  cmake_parse_arguments(ARG "" "TARGET;UNIQUE_ID;OUTPUT_NAME;XML;KERNEL" "SOURCES" ${ARGN})
  set(sources "")
  foreach(source ${ARG_SOURCES})
    get_filename_component(source "${source}" ABSOLUTE)
    list(APPEND sources "${source}")
  endforeach()
  get_filename_component(xml "${ARG_XML}" ABSOLUTE)
  set_property(GLOBAL PROPERTY ORVANNE_EFFECT_SOURCES_${name} ${sources})
  set_property(GLOBAL PROPERTY ORVANNE_EFFECT_XML_${name} "${xml}")

  add_library(${ARG_TARGET}_effect OBJECT ${sources})
  target_include_directories(${ARG_TARGET}_effect PUBLIC ${ORVANNE_EFFECTS_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${ARG_TARGET}_effect PUBLIC orvanne_framework ${ARG_KERNEL})
  orvanne_vst_plugin(${ARG_TARGET} UNIQUE_ID ${ARG_UNIQUE_ID} OUTPUT_NAME "${ARG_OUTPUT_NAME}"
    RESOURCES "${xml}"
    DEPS ${ARG_TARGET}_effect)
  # The editor's images are generated (tools/imagegen), not copied from the source tree.
  add_dependencies(${ARG_TARGET} orvanne_images)
endfunction()
