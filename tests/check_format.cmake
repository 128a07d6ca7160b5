# Checks that every C++ and Objective-C++ source of the project is formatted as the committed
# .clang-format says. Run by CTest: cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<checkout>
# -P check_format.cmake. The files are listed when the test runs, so new files count at once.
set(sources)
foreach(directory app host tests bench tools)
  file(GLOB_RECURSE found LIST_DIRECTORIES false
       "${SOURCE_DIR}/${directory}/*.cpp" "${SOURCE_DIR}/${directory}/*.h"
       "${SOURCE_DIR}/${directory}/*.mm")
  list(APPEND sources ${found})
endforeach()
list(SORT sources)
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "No sources found below ${SOURCE_DIR}.")
endif()
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${sources}
                WORKING_DIRECTORY "${SOURCE_DIR}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Not formatted as .clang-format says (fix with clang-format -i).")
endif()
message(STATUS "${count} sources formatted.")
