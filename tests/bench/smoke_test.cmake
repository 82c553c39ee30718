# Runs tfbench on tables of 1,000 and 100 rows, once, in a fresh data folder,
# and checks that its --json output is one object with the size, a number for
# every figure and a target for every figure. With NAME_SPACE_FIGURES set,
# the name-space figures too (on data set S), each measured or null.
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
# The name-space figures run on data set S for both sides here; a figure whose
# operation is not there yet is reported with the ratio null.
set(name_space open_vs_floor index_memory_vs_budget lookupvar_vs_floor create_lookup_table_vs_floor
    get_description_L_vs_S query_attribute_ids_L_vs_S get_element_name_L_vs_S browse_block_L_vs_S
    find_structure_path_L_vs_S insert_symbol_shift_vs_raw insert_symbol_append_L_vs_S get_properties_L_vs_S
    put_properties_L_vs_S)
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
if(NOT NAME_SPACE_FIGURES)
  set(name_space)
endif()
foreach(name IN LISTS name_space)
  string(JSON kind ERROR_VARIABLE problem TYPE "${out}" targets ${name})
  if(problem OR NOT kind STREQUAL "NUMBER")
    message(FATAL_ERROR "'targets' has no number for ${name}:\n${out}")
  endif()
  string(JSON kind ERROR_VARIABLE problem TYPE "${out}" figures ${name})
  if(problem OR NOT (kind STREQUAL "NUMBER" OR kind STREQUAL "NULL"))
    message(FATAL_ERROR "'figures' has neither a number nor null for ${name}:\n${out}")
  endif()
endforeach()
