# cmake -P: installs Corva into a folder, moves the folder, and builds the firmware fixture against
# it with GENERATOR: the images must be those corva-cli builds directly, a build with nothing
# changed must not make the image again, and a changed row file must.
#   -DCORVA_BUILD_DIR=<Corva's build> -DFIXTURE_DIR=<firmware fixture> -DWORK_DIR=<scratch> -DGENERATOR=<name>

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGV}\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_same_file actual expected what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${expected}" RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${what}: ${actual} is not ${expected}")
  endif()
endfunction()

set(staged "${WORK_DIR}/staged")
set(prefix "${WORK_DIR}/prefix")
set(source "${WORK_DIR}/firmware")
set(build "${WORK_DIR}/build")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# Installed in one place and used from another, as an unpacked or moved install is.
run(${CMAKE_COMMAND} --install "${CORVA_BUILD_DIR}" --prefix "${staged}")
file(RENAME "${staged}" "${prefix}")
file(COPY "${FIXTURE_DIR}/" DESTINATION "${source}")

# The pointer size of a build for a 32-bit processor, which the package must not hold against it.
run(${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_SIZEOF_VOID_P=4)
file(STRINGS "${build}/CMakeCache.txt" found_dir REGEX "^Corva_DIR:")
if(NOT found_dir STREQUAL "Corva_DIR:PATH=${prefix}/share/cmake/Corva")
  message(FATAL_ERROR "the package was not found in the moved install: ${found_dir}")
endif()
run(${CMAKE_COMMAND} --build "${build}")

set(direct "${WORK_DIR}/direct")
file(MAKE_DIRECTORY "${direct}")
function(expect_direct_build what)
  run("${prefix}/bin/corva-cli" build --project "${source}/project.json" -o "${direct}/flash.bin" --manifest "${direct}/flash.json")
  expect_same_file("${build}/flash.bin" "${direct}/flash.bin" "${what}: the image")
  expect_same_file("${build}/flash.json" "${direct}/flash.json" "${what}: the manifest")
endfunction()
expect_direct_build("first build")

# The HEX image is made only when asked for, with the options it was given.
if(EXISTS "${build}/flash.hex")
  message(FATAL_ERROR "an image left out of the default build was made by it")
endif()
run(${CMAKE_COMMAND} --build "${build}" --target flash_hex)
run("${prefix}/bin/corva-cli" build --project "${source}/project.json" -o "${direct}/flash.hex" --format hex --base 0x08000000)
expect_same_file("${build}/flash.hex" "${direct}/flash.hex" "the HEX image")

# A command that ran again would write the image over the marker.
set(marker "not made again\n")
file(WRITE "${build}/flash.bin" "${marker}")
run(${CMAKE_COMMAND} --build "${build}")
file(READ "${build}/flash.bin" after)
if(NOT after STREQUAL marker)
  message(FATAL_ERROR "a build with nothing changed made the image again")
endif()

# Timestamps are compared; one step of the file system's clock must lie between marker and row.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
file(APPEND "${source}/rows/logo.bin" "boot logo, redrawn\n")
run(${CMAKE_COMMAND} --build "${build}")
expect_direct_build("after a row file changed")

# A row the project gained is a file the image is made from as well, with no new CMake run.
file(WRITE "${source}/rows/font.bin" "font\n")
file(READ "${source}/project.json" project)
string(JSON project SET "${project}" rows 3 [=[{"file": "rows/font.bin"}]=])
file(WRITE "${source}/project.json" "${project}")
run(${CMAKE_COMMAND} --build "${build}")
expect_direct_build("after a row was added to the project")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
file(APPEND "${source}/rows/font.bin" "font, larger\n")
run(${CMAKE_COMMAND} --build "${build}")
expect_direct_build("after the added row changed")

file(REMOVE_RECURSE "${WORK_DIR}")
