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
    add_dependencies(orvanne_plugins ${target})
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
# bundle) can compile the same sources with its own switch and stage the same description. The names of the
# effects are listed in ORVANNE_EFFECTS, and each one's "<target>|<unique ID>|<output name>" in
# ORVANNE_EFFECT_MODULE_<NAME>, so that another module of the same effect can be built (the benchmarks').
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
  set_property(GLOBAL APPEND PROPERTY ORVANNE_EFFECTS ${name})
  set_property(GLOBAL PROPERTY ORVANNE_EFFECT_MODULE_${name} "${ARG_TARGET}|${ARG_UNIQUE_ID}|${ARG_OUTPUT_NAME}")

  add_library(${ARG_TARGET}_effect OBJECT ${sources})
  target_include_directories(${ARG_TARGET}_effect PUBLIC ${ORVANNE_EFFECTS_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${ARG_TARGET}_effect PUBLIC orvanne_framework ${ARG_KERNEL})
  orvanne_vst_plugin(${ARG_TARGET} UNIQUE_ID ${ARG_UNIQUE_ID} OUTPUT_NAME "${ARG_OUTPUT_NAME}"
    RESOURCES "${xml}"
    DEPS ${ARG_TARGET}_effect)
  # The editor's images are generated (tools/imagegen), not copied from the source tree.
  add_dependencies(${ARG_TARGET} orvanne_images)
endfunction()

# orvanne_rtas_sources(<out-sources> <out-xml> <out-includes> <out-kernels> <NAME>...): what compiling the named
# effects once more takes: their plug-class sources, XML files, source folders and kernel libraries, in the order
# of the names (static initialisers run in link order, so the order of the names is the order of registration).
function(orvanne_rtas_sources out_sources out_xml out_includes out_kernels)
  set(sources "")
  set(xml "")
  set(includes ${ORVANNE_EFFECTS_DIR})
  set(kernels "")
  foreach(name ${ARGN})
    get_property(effect_sources GLOBAL PROPERTY ORVANNE_EFFECT_SOURCES_${name})
    get_property(effect_xml GLOBAL PROPERTY ORVANNE_EFFECT_XML_${name})
    if(NOT effect_sources)
      message(FATAL_ERROR "orvanne_rtas_sources: no effect ${name} is published")
    endif()
    list(APPEND sources ${effect_sources})
    list(APPEND xml ${effect_xml})
    foreach(source ${effect_sources})
      get_filename_component(folder "${source}" DIRECTORY)
      list(APPEND includes "${folder}")
    endforeach()
    string(TOLOWER ${name} lower)
    list(APPEND kernels orvanne_${lower}_dsp)
  endforeach()
  list(REMOVE_DUPLICATES includes)
  set(${out_sources} ${sources} PARENT_SCOPE)
  set(${out_xml} ${xml} PARENT_SCOPE)
  set(${out_includes} ${includes} PARENT_SCOPE)
  set(${out_kernels} ${kernels} PARENT_SCOPE)
endfunction()

# orvanne_rtas_resources(<target> <stage dir> <xml files>...): the effects' descriptions, and the generated images
# when there are any, copied into the resource folder of the bundle staged in <stage dir>, before <target> builds.
function(orvanne_rtas_resources target stage_dir)
  orvanne_stage_resources(stage_targets STAGE_DIR "${stage_dir}" ${ARGN})
  if(stage_targets)
    add_dependencies(${target} ${stage_targets})
  endif()
  set(images ${ORVANNE_GENERATED_RESOURCES})
  if(NOT images)
    get_property(images GLOBAL PROPERTY ORVANNE_GENERATED_RESOURCES)
  endif()
  if(TARGET orvanne_images AND images)
    set(resources "${stage_dir}/${ORVANNE_BUNDLE_NAME}/Contents/Resources")
    string(MD5 key "${resources}")
    set(copy_target orvanne_stage_images_${key})
    if(NOT TARGET ${copy_target})
      set(staged "")
      foreach(image ${images})
        get_filename_component(name "${image}" NAME)
        list(APPEND staged "${resources}/${name}")
      endforeach()
      add_custom_command(OUTPUT ${staged}
        COMMAND ${CMAKE_COMMAND} -E make_directory "${resources}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${images} "${resources}"
        DEPENDS ${images} orvanne_images VERBATIM)
      add_custom_target(${copy_target} DEPENDS ${staged})
    endif()
    add_dependencies(${target} ${copy_target})
  endif()
endfunction()

# orvanne_rtas_bundle(<target> OUTPUT_NAME <name> EFFECTS <NAME>...)
# The RTAS bundle: the named effects' plug classes compiled once more with ORVANNE_RTAS (the VST plug-ins keep
# theirs), the RTAS binding, its stand-in library and the stand-in's entry source in one module that exports
# NewMachOPlugIn and CloseMachOPlugIn and nothing else. It is staged in ORVANNE_RTAS_STAGE_DIR with its own copy of
# the resource bundle beside it, never in the VST staging folder (whose every module must export VSTPluginMain),
# and it is not installed: no Linux host loads the format.
set(ORVANNE_RTAS_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/rtas-exports.map)
function(orvanne_rtas_bundle target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "EFFECTS" ${ARGN})
  orvanne_rtas_sources(sources xml includes kernels ${ARG_EFFECTS})
  add_library(${target} MODULE ${sources} ${ORVANNE_RTAS_ENTRY_SOURCE})
  target_compile_definitions(${target} PRIVATE ORVANNE_RTAS)
  target_include_directories(${target} PRIVATE ${includes})
  target_link_libraries(${target} PRIVATE orvanne_rtas orvanne_rtaslib orvanne_framework ${kernels})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${ORVANNE_RTAS_EXPORTS}")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${ARG_OUTPUT_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${ORVANNE_RTAS_STAGE_DIR}"
    LINK_DEPENDS "${ORVANNE_RTAS_EXPORTS}")
  orvanne_rtas_resources(${target} "${ORVANNE_RTAS_STAGE_DIR}" ${xml})
endfunction()
