# Warnings for every target of ours; the presets turn them into errors.
# MSVC (a Windows build with an installed Qt) reads the sources as UTF-8 (the
# trace lines hold Chinese text) and warns at its own level 3.
function(keywright_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W3 /utf-8 /permissive- /Zc:__cplusplus)
    target_compile_definitions(${target} PRIVATE NOMINMAX WIN32_LEAN_AND_MEAN)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                           -Wnon-virtual-dtor -Wold-style-cast
                                           -Wcast-align)
  # GCC 12 at -O3 reports overlapping copies inside std::string's own
  # concatenation ("text" + std::string&&), which cannot overlap: GCC bug
  # 105329. The release build would otherwise fail on ordinary code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
