# lumiqo_add_test(NAME name SOURCES ... LIBS ...)
# A GoogleTest executable run by CTest on the offscreen platform, with the shared
# harness main (per-test temporary folders, recording UI services).
function(lumiqo_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE LumiqoTestSupport GTest::gtest ${T_LIBS})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    if(LUMIQO_PCH)
        target_precompile_headers(${T_NAME} REUSE_FROM LumiqoTestPch)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMIQO_SIM_CAMERAS=")
endfunction()

# lumiqo_add_bench(NAME name SOURCES ... LIBS ...): a timing program, not a test.
function(lumiqo_add_bench)
    cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${B_NAME} ${B_SOURCES})
    target_link_libraries(${B_NAME} PRIVATE ${B_LIBS})
    set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# lumiqo_vectorise(files...): per-pixel loops vectorised at any optimisation level
# from -O2 up. GCC's -O2 cost model leaves loops of unknown length scalar, several
# times slower on pictures.
function(lumiqo_vectorise)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -ftree-vectorize -fvect-cost-model=dynamic)
    endif()
endfunction()
