# JUCE 7.0.5's VST3 wrapper reads the private data it appends behind every
# saved state ("JUCEPrivateData", its bypass flag) without checking it:
# JuceVST3Component::setStateInformation subtracts the size field it finds
# from the block's size unchecked, and setJucePrivateStateInformation hands
# whatever lies there to ValueTree::readFromData. A damaged project can thus
# make the host read outside the block, recurse without end or allocate
# without bound before the processor sees anything. The patch in
# patches/juce_VST3_Wrapper-state-trailer.patch ignores a block whose size
# field lies outside it, and reads the private data only when it is exactly
# what the wrapper writes (upstream: modules/juce_audio_plugin_client/VST3/
# juce_VST3_Wrapper.cpp, JuceVST3Component).
#
# The module file is copied into the build folder (its line ends made plain),
# patched there and compiled in place of the original; nothing else of the
# module changes.
function(lumeth_use_patched_vst3_wrapper plugin_format_target)
    set(wrapper_target juce_audio_plugin_client_VST3)
    get_target_property(sources ${wrapper_target} INTERFACE_SOURCES)
    set(unit "")
    foreach(source IN LISTS sources)
        if(source MATCHES "juce_audio_plugin_client_VST3\\.cpp$")
            set(unit "${source}")
        endif()
    endforeach()
    if(unit STREQUAL "")
        message(FATAL_ERROR "The VST3 wrapper's source was not found among ${wrapper_target}'s sources")
    endif()
    get_filename_component(module_dir "${unit}" DIRECTORY)

    find_program(LUMETH_PATCH_PROGRAM patch REQUIRED)
    set(patch_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/patches/juce_VST3_Wrapper-state-trailer.patch")
    set(out_dir "${CMAKE_BINARY_DIR}/juce_patched")
    set(staging "${out_dir}/staging/juce_VST3_Wrapper.cpp")

    file(READ "${module_dir}/VST3/juce_VST3_Wrapper.cpp" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${staging}" "${text}")
    execute_process(COMMAND "${LUMETH_PATCH_PROGRAM}" --batch --forward --silent --no-backup-if-mismatch
                            -i "${patch_file}" "${staging}"
                    RESULT_VARIABLE patch_result OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
    if(NOT patch_result EQUAL 0)
        message(FATAL_ERROR "The VST3 wrapper patch does not apply to ${module_dir}:\n${patch_output}")
    endif()
    file(MAKE_DIRECTORY "${out_dir}/VST3")
    file(COPY_FILE "${staging}" "${out_dir}/VST3/juce_VST3_Wrapper.cpp" ONLY_IF_DIFFERENT)
    file(COPY_FILE "${unit}" "${out_dir}/juce_audio_plugin_client_VST3.cpp" ONLY_IF_DIFFERENT)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${patch_file}" "${module_dir}/VST3/juce_VST3_Wrapper.cpp")

    list(REMOVE_ITEM sources "${unit}")
    set_property(TARGET ${wrapper_target} PROPERTY INTERFACE_SOURCES ${sources})
    target_sources(${plugin_format_target} PRIVATE "${out_dir}/juce_audio_plugin_client_VST3.cpp")
    # The copy's own relative includes ("../utility/...") resolve in the module.
    target_include_directories(${plugin_format_target} PRIVATE "${module_dir}/VST3")
endfunction()
