# corva_add_image(TARGET <name> PROJECT <project.json> OUTPUT <flash.bin>
#                 [MANIFEST <flash.json>] [FORMAT bin|hex|srec] [BASE <addr>] [PAD_TO <size>] [STRICT]
#                 [DEPENDS <file or target>...] [ARGS <corva-cli build option>...] [EXCLUDE_FROM_ALL])
#
# Adds the target <name>, built with the default build unless EXCLUDE_FROM_ALL, that writes the
# image of the project with corva-cli build, and its manifest when MANIFEST is given. PROJECT is
# relative to the current source folder, OUTPUT and MANIFEST to the current binary folder.
# corva-cli writes the files it read as a depfile, so the image is made again when the project or
# any of its row files changes, rows the project gained since included. DEPENDS names what makes
# the rows in this build (their files, or the targets that make them), so that they are there first.

# A function keeps the policies of its definition, whatever the firmware build's own are. CMP0116:
# CMake rewrites the depfile's names into those of its ninja build file; without it ninja finds the
# rule's target under another name than the image's and makes the image on every build.
cmake_policy(PUSH)
cmake_policy(SET CMP0116 NEW)
function(corva_add_image)
  cmake_parse_arguments(PARSE_ARGV 0 arg "STRICT;EXCLUDE_FROM_ALL" "TARGET;PROJECT;OUTPUT;MANIFEST;FORMAT;BASE;PAD_TO"
                        "DEPENDS;ARGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "corva_add_image: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(arg_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "corva_add_image: no value given for ${arg_KEYWORDS_MISSING_VALUES}")
  endif()
  foreach(required IN ITEMS TARGET PROJECT OUTPUT)
    if(NOT arg_${required})
      message(FATAL_ERROR "corva_add_image: ${required} is required")
    endif()
  endforeach()

  cmake_path(ABSOLUTE_PATH arg_PROJECT BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  cmake_path(ABSOLUTE_PATH arg_OUTPUT BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
  # Absolute names, which every generator's depfile reading takes as they are.
  set(depfile "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}.corva.d")
  set(outputs "${arg_OUTPUT}")
  set(command Corva::corva-cli build --project "${arg_PROJECT}" --output "${arg_OUTPUT}" --depfile "${depfile}")
  if(arg_MANIFEST)
    cmake_path(ABSOLUTE_PATH arg_MANIFEST BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
    list(APPEND outputs "${arg_MANIFEST}")
    list(APPEND command --manifest "${arg_MANIFEST}")
  endif()
  foreach(option IN ITEMS FORMAT BASE PAD_TO)
    if(DEFINED arg_${option})
      string(TOLOWER "--${option}" flag)
      string(REPLACE "_" "-" flag "${flag}")
      list(APPEND command "${flag}" "${arg_${option}}")
    endif()
  endforeach()
  if(arg_STRICT)
    list(APPEND command --strict)
  endif()
  list(APPEND command ${arg_ARGS})

  cmake_path(GET arg_OUTPUT FILENAME output_name)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${command}
    # A newer corva-cli makes the image again as well.
    DEPENDS "${arg_PROJECT}" "$<TARGET_FILE:Corva::corva-cli>" ${arg_DEPENDS}
    DEPFILE "${depfile}"
    COMMENT "Merging the flash image ${output_name}"
    VERBATIM)
  if(arg_EXCLUDE_FROM_ALL)
    add_custom_target(${arg_TARGET} DEPENDS ${outputs})
  else()
    add_custom_target(${arg_TARGET} ALL DEPENDS ${outputs})
  endif()
endfunction()
cmake_policy(POP)
