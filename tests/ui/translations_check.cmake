cmake_minimum_required(VERSION 3.25)
# The build's translation check on copies of a real .ts file: it passes the file as it is, and fails, naming
# the text, when the file lacks a text of the code or leaves one unfinished or empty.
# -DLUPDATE=... -DOPTIONS=... -DSOURCES=... -DCHECK=<check.cmake> -DTS_FILE=<a .ts file> -DWORK_DIR=...
file(READ ${TS_FILE} original)
string(REGEX MATCH "<message>[ \t\r\n]*<source>([^<]*)</source>[ \t\r\n]*<translation>[^<]*</translation>[ \t\r\n]*</message>"
       first "${original}")
set(text "${CMAKE_MATCH_1}")
if(text STREQUAL "")
  message(FATAL_ERROR "no finished message in ${TS_FILE}")
endif()
string(REPLACE "${first}" "" missing "${original}")
string(REGEX REPLACE "<translation>[^<]*</translation>" "<translation type=\"unfinished\"></translation>" unfinished_one
       "${first}")
string(REPLACE "${first}" "${unfinished_one}" unfinished "${original}")
string(REGEX REPLACE "<translation>[^<]*</translation>" "<translation></translation>" empty_one "${first}")
string(REPLACE "${first}" "${empty_one}" empty "${original}")

get_filename_component(name ${TS_FILE} NAME)
foreach(case original missing unfinished empty)
  file(WRITE ${WORK_DIR}/${case}/${name} "${${case}}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLUPDATE=${LUPDATE} -DOPTIONS=${OPTIONS} -DSOURCES=${SOURCES}
                          -DTS_FILES=${WORK_DIR}/${case}/${name} -DWORK_DIR=${WORK_DIR}/${case}/work -P ${CHECK}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(case STREQUAL "original")
    if(failed)
      message(FATAL_ERROR "the check fails on ${name} as it is:\n${output}")
    endif()
  elseif(NOT failed)
    message(FATAL_ERROR "the check passes ${name} with the text \"${text}\" ${case}")
  elseif(NOT output MATCHES "${name}: [a-z]+: ${text}")
    message(FATAL_ERROR "the check fails on ${name} with \"${text}\" ${case} without naming it:\n${output}")
  endif()
endforeach()
