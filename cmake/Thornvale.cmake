# One static library per subsystem, made of every source file below its folder.
function(thornvale_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set_target_properties(${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 4)
endfunction()

# Each test file is its own executable, so a fault in one cannot hide the others.
# libs: what the tests of this folder may link (a lower-tier folder links the lower tier alone).
function(thornvale_tests dir prefix libs)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${dir}/support/*.cpp)
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    set(target ${prefix}_${stem})
    add_executable(${target} ${test} ${support} ${PROJECT_SOURCE_DIR}/cmake/test_environment.cpp)
    add_dependencies(${target} mkdata)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${dir})
    target_link_libraries(${target} PRIVATE ${libs} thornvale_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE THORNVALE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      THORNVALE_BINARY_DIR="${PROJECT_BINARY_DIR}" THORNVALE_MKDATA_PATH="$<TARGET_FILE:mkdata>")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
  endforeach()
endfunction()
