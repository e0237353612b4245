# Compiles the Java test classes and runs one mode of BrozelTest in a JVM that loads
# libBrozel.so from LIBRARY_DIR. Arguments: JAVAC JAVA SOURCE_DIR CLASS_DIR LIBRARY_DIR
# DRIVER_DIR MODE, and XVFB_RUN for the mode x11.
file(REMOVE_RECURSE "${CLASS_DIR}")
file(MAKE_DIRECTORY "${CLASS_DIR}")
execute_process(
  COMMAND "${JAVAC}" -encoding UTF-8 -d "${CLASS_DIR}"
          "${SOURCE_DIR}/Brozel.java" "${SOURCE_DIR}/BrozelTestDriver.java"
          "${SOURCE_DIR}/BrozelTest.java"
  RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "javac failed: ${compiled}")
endif()

if(MODE STREQUAL "nodisplay")
  # No platform can be reached: the library must fail the dialog without ending the JVM.
  set(environment --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
  set(expected_messages "Kelvane: Failure initializing FileDialog")
elseif(MODE STREQUAL "badplatform")
  # A platform that is not installed: the same clean failure, where Qt would end the JVM.
  set(environment --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=kelvane-no-such-platform)
  set(expected_messages "Kelvane: Failure initializing FileDialog")
elseif(MODE STREQUAL "x11")
  # A private X server; Qt and AWT both connect to it.
  set(environment QT_QPA_PLATFORM=xcb)
  set(launcher "${XVFB_RUN}" -a -s -noreset)
  set(expected_messages "")
elseif(MODE STREQUAL "basic")
  set(environment QT_QPA_PLATFORM=offscreen)
  set(expected_messages "Kelvane: Invalid filename passed to FileOpen or FileSave")
else()
  set(environment QT_QPA_PLATFORM=offscreen)
  set(expected_messages "")
endif()

execute_process(
  COMMAND ${launcher} "${CMAKE_COMMAND}" -E env ${environment} LC_ALL=C.UTF-8
          "${JAVA}" -Xcheck:jni "-Djava.library.path=${LIBRARY_DIR}:${DRIVER_DIR}"
          -cp "${CLASS_DIR}" BrozelTest ${MODE} "${CLASS_DIR}"
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result
  TIMEOUT 100)
message("${output}")
message("standard error:\n${errors}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "BrozelTest ${MODE} ended with ${result}")
endif()
foreach(expected IN LISTS expected_messages)
  string(FIND "${errors}" "${expected}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "missing message: ${expected}")
  endif()
endforeach()
# Qt left running on the dialogs' thread (a timer, say) warns when the JVM ends the process from
# another thread.
string(FIND "${errors}" "from another thread" position)
if(NOT position EQUAL -1)
  message(FATAL_ERROR "Qt warned at exit about objects of another thread")
endif()
