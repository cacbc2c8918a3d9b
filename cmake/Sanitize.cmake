# The sanitizer build (PM_SANITIZE): AddressSanitizer, with LeakSanitizer,
# and UndefinedBehaviorSanitizer over every target; and the leak
# suppressions of cmake/lsan-suppressions.txt compiled into every program
# (LeakSanitizer asks the program for them through
# __lsan_default_suppressions), so that no run depends on LSAN_OPTIONS.
add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)

set(suppressions ${CMAKE_CURRENT_LIST_DIR}/lsan-suppressions.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${suppressions})  # configured again when it changes
file(READ ${suppressions} PM_LSAN_SUPPRESSIONS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.cpp.in ${CMAKE_BINARY_DIR}/LeakSuppressions.cpp @ONLY)
add_library(pm_leak_suppressions OBJECT ${CMAKE_BINARY_DIR}/LeakSuppressions.cpp)
# Every target made after this one links its object: the programs take the
# suppressions from it, and the libraries' copies are never asked.
link_libraries(pm_leak_suppressions)
