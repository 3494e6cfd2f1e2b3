# Put into a consumer by the tests (CMAKE_PROJECT_INCLUDE): once its CMakeLists.txt is
# read, prints what Mimicor::Mimicor's DLL and import library are.
function(print_mimicor_target)
    if(TARGET Mimicor::Mimicor)
        get_target_property(location Mimicor::Mimicor IMPORTED_LOCATION)
        get_target_property(implib Mimicor::Mimicor IMPORTED_IMPLIB)
        message("Mimicor::Mimicor: location ${location}, import library ${implib}")
    endif()
endfunction()
cmake_language(DEFER CALL print_mimicor_target)
