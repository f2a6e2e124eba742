# Runs one fuzz program on a fresh copy of its seed corpus, with its dictionary:
#   cmake -DPROGRAM=... -DNAME=... -DSOURCES=tests/fuzz -DWORK=... -DARTIFACTS=...
#         [-DRUNS=n | -DSECONDS=s] -P RunFuzzer.cmake
# RUNS runs a fixed seed; SECONDS a random one, printed at the start.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK} ${ARTIFACTS})
if(EXISTS ${SOURCES}/corpus/${NAME})
  file(COPY ${SOURCES}/corpus/${NAME}/ DESTINATION ${WORK})
endif()
if(DEFINED SECONDS)
  set(limits -max_total_time=${SECONDS})
else()
  set(limits -seed=1 -runs=${RUNS})
endif()
if(EXISTS ${SOURCES}/${NAME}.dict)
  list(APPEND limits -dict=${SOURCES}/${NAME}.dict)
endif()
execute_process(COMMAND ${PROGRAM} ${limits} -timeout=30 -rss_limit_mb=2048 -artifact_prefix=${ARTIFACTS} ${WORK}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${result}); the input is in ${ARTIFACTS}")
endif()
