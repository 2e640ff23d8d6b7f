# lumiqo_opencv_modules(<var> <module>...): link targets for the named OpenCV modules
# (the engine and our libraries alike).
# Debian ships OpenCV as module packages without a CMake package file; the imported
# targets are global and named as the engine names them, so every folder shares them.
function(lumiqo_opencv_modules out)
    find_package(OpenCV QUIET COMPONENTS ${ARGN})
    if(OpenCV_FOUND)
        set(${out} ${OpenCV_LIBS} PARENT_SCOPE)
        return()
    endif()
    find_path(LUMIQO_OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
    set(targets)
    foreach(module ${ARGN})
        # The picture codecs are opened at their first use (libs/cvcodecs).
        if(module STREQUAL "imgcodecs")
            list(APPEND targets LumiqoCvCodecs)
            continue()
        endif()
        if(NOT TARGET LumiqoOpenCV_${module})
            find_library(LUMIQO_OPENCV_${module}_LIB opencv_${module} REQUIRED)
            add_library(LumiqoOpenCV_${module} UNKNOWN IMPORTED GLOBAL)
            set_target_properties(LumiqoOpenCV_${module} PROPERTIES
                IMPORTED_LOCATION ${LUMIQO_OPENCV_${module}_LIB}
                INTERFACE_INCLUDE_DIRECTORIES ${LUMIQO_OPENCV_INCLUDE})
        endif()
        list(APPEND targets LumiqoOpenCV_${module})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()
