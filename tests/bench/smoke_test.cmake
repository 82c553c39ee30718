# Runs tfbench on tables of 1,000 and 100 rows, once, in a fresh data folder,
# and checks that its --json output is one object with the size, a number for
# every figure and a target for every figure.
file(REMOVE_RECURSE "${DATA_DIR}")
execute_process(
  COMMAND "${TFBENCH}" --rows 1000,100 --repeat 1 --json --data "${DATA_DIR}"
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tfbench failed (${rc}):\n${err}")
endif()

string(JSON size ERROR_VARIABLE problem GET "${out}" size)
if(problem)
  message(FATAL_ERROR "the output is not the expected JSON (${problem}):\n${out}")
endif()
set(expected engine_walk_vs_raw_step engine_find_L_vs_S engine_count_after_write_L_vs_S engine_shift_vs_raw)
foreach(section figures targets)
  string(JSON count ERROR_VARIABLE problem LENGTH "${out}" ${section})
  if(problem)
    message(FATAL_ERROR "no object '${section}' (${problem}):\n${out}")
  endif()
  foreach(name IN LISTS expected)
    string(JSON kind ERROR_VARIABLE problem TYPE "${out}" ${section} ${name})
    if(problem OR NOT kind STREQUAL "NUMBER")
      message(FATAL_ERROR "'${section}' has no number for ${name}:\n${out}")
    endif()
  endforeach()
endforeach()
