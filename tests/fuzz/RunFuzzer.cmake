# Runs one fuzz program on a fresh copy of its seed corpus:
#   cmake -DPROGRAM=... -DCORPUS=... -DWORK=... -DARTIFACTS=... [-DRUNS=n] [-DSECONDS=s] -P RunFuzzer.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK} ${ARTIFACTS})
if(EXISTS ${CORPUS})
  file(COPY ${CORPUS}/ DESTINATION ${WORK})
endif()
set(limits -seed=1)
if(DEFINED RUNS)
  list(APPEND limits -runs=${RUNS})
endif()
if(DEFINED SECONDS)
  set(limits -max_total_time=${SECONDS})
endif()
execute_process(COMMAND ${PROGRAM} ${limits} -timeout=30 -rss_limit_mb=2048 -artifact_prefix=${ARTIFACTS} ${WORK}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${result}); the input is in ${ARTIFACTS}")
endif()
