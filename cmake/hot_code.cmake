# Links target by the linker's own script for a static program, with the
# code sections that the file `sections` names placed first in .text, in
# its order. The sections stay in .text, where debuggers and valgrind look
# for the program's code. A linker that shows no script of its own (not GNU
# ld) links the program as it always does.
function(kolmaker_order_hot_code target sections)
  set(empty ${CMAKE_CURRENT_BINARY_DIR}/generated/empty.cpp)
  file(WRITE ${empty} "")
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -static -Wl,--verbose ${empty}
            -o ${CMAKE_CURRENT_BINARY_DIR}/generated/empty
    OUTPUT_VARIABLE told ERROR_QUIET RESULT_VARIABLE ignored)
  # The script stands between two lines of "=" signs.
  string(REGEX MATCH "\n=+\n(.*)\n=+\n" found "${told}")
  set(script "${CMAKE_MATCH_1}")
  set(code_start "  .text           :\n  {\n")
  string(FIND "${script}" "${code_start}" at)
  if(NOT found OR at EQUAL -1)
    message(STATUS "The linker shows no script of its own: the code a run "
                   "uses is linked where it falls")
    return()
  endif()
  string(REPLACE "${code_start}" "${code_start}    INCLUDE \"${sections}\"\n"
         script "${script}")
  set(linked_by ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}.ld)
  file(WRITE ${linked_by} "${script}\n")
  target_link_options(${target} PRIVATE -Wl,-T,${linked_by})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               ${linked_by} ${sections})
endfunction()
