# The program's start-up and the yardstick, each run to its first shown window in a working folder
# with the samples, print what each of their windows holds ("caption" class count); the two must
# hold the same, window by window and class by class. The widget classes the windows are made of
# must be among the main window's, so that a count that saw nothing cannot pass.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB samples ${SAMPLES}/*)
file(COPY ${samples} DESTINATION ${WORK})

foreach(side IN ITEMS PROGRAM YARDSTICK)
  execute_process(COMMAND ${${side}} --count-widgets
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE ${side}_counts
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 30)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${${side}} --count-widgets ended with ${status}:\n${errors}")
  endif()
endforeach()

if(NOT PROGRAM_counts STREQUAL YARDSTICK_counts)
  message(FATAL_ERROR "The yardstick's windows hold other widgets than the program's.\n"
                      "Program:\n${PROGRAM_counts}\nYardstick:\n${YARDSTICK_counts}")
endif()

foreach(class IN ITEMS QLabel QPlainTextEdit QPushButton QLineEdit QComboBox QListView QMenuBar QMenu)
  if(NOT PROGRAM_counts MATCHES "\"Quazzle\" ${class} [1-9]")
    message(FATAL_ERROR "No ${class} counted in the main window:\n${PROGRAM_counts}")
  endif()
endforeach()
message(STATUS "Both hold, window by window:\n${PROGRAM_counts}")
