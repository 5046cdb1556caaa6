# Runs one fuzz target for a fixed number of inputs from its seed corpus.
# New inputs land in a scratch folder emptied first, never in the source tree.
# cmake -DFUZZER=<binary> -DCORPUS=<seed folder> -DSCRATCH=<folder> -DOPTIONS=<list> -P regression.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/corpus ${SCRATCH}/crashes)
execute_process(
  COMMAND ${FUZZER} ${OPTIONS} -artifact_prefix=${SCRATCH}/crashes/ ${SCRATCH}/corpus ${CORPUS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}); the input is in ${SCRATCH}/crashes")
endif()
