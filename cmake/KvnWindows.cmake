# What only the Windows build does: the pictures as PNG where Qt has no Qt Svg, the icon and version
# resources, and the Qt and runtime DLLs beside the programs (in the build tree and the zip).
#
# Cross-built (scripts/build-windows), the tools that run during the build are the build machine's:
# KVN_HOST_TOOLS_DIR names the folder holding kvn-scramble and kvn-iconrender, built for Linux.

if(CMAKE_CROSSCOMPILING)
  set(KVN_HOST_TOOLS_DIR "" CACHE PATH "Folder of kvn-scramble and kvn-iconrender built for the build machine")
  if(NOT EXISTS "${KVN_HOST_TOOLS_DIR}/kvn-scramble" OR NOT EXISTS "${KVN_HOST_TOOLS_DIR}/kvn-iconrender")
    message(FATAL_ERROR "A cross build needs kvn-scramble and kvn-iconrender built for this machine: "
                        "-DKVN_HOST_TOOLS_DIR=<folder> (scripts/build-windows builds them)")
  endif()
  set(KVN_ICONRENDER_COMMAND ${KVN_HOST_TOOLS_DIR}/kvn-iconrender)
  set(KVN_ICONRENDER_DEPENDS ${KVN_HOST_TOOLS_DIR}/kvn-iconrender)
else()
  # Built here; it needs Qt's DLLs, which are not beside it while building.
  set(KVN_ICONRENDER_COMMAND ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:Qt6::Core>;$ENV{PATH}"
                             $<TARGET_FILE:kvn-iconrender>)
  set(KVN_ICONRENDER_DEPENDS kvn-iconrender)
endif()

set(KVN_PNG_ICON_DIR ${CMAKE_BINARY_DIR}/icons-png)

# kvn_add_png_icons(<target> <svg files...>): the pictures drawn at 100 %, 150 % and 200 % as
# resources :/icons/<name>-1x.png, -1.5x.png, -2x.png, which ui/programicons.cpp loads.
function(kvn_add_png_icons target)
  set(outputs "")
  foreach(svg IN LISTS ARGN)
    get_filename_component(name ${svg} NAME_WE)
    foreach(scale 1x 1.5x 2x)
      list(APPEND outputs ${KVN_PNG_ICON_DIR}/${name}-${scale}.png)
    endforeach()
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KVN_PNG_ICON_DIR}
    COMMAND ${KVN_ICONRENDER_COMMAND} ${KVN_PNG_ICON_DIR} ${ARGN}
    DEPENDS ${ARGN} ${KVN_ICONRENDER_DEPENDS}
    COMMENT "Drawing the window's pictures as PNG" VERBATIM)
  set_source_files_properties(${outputs} PROPERTIES GENERATED TRUE)
  qt_add_resources(${target} kvn_icons PREFIX "/icons" BASE ${KVN_PNG_ICON_DIR} FILES ${outputs})
  target_compile_definitions(${target} PRIVATE KVN_ICONS_AS_PNG)
endfunction()

# kvn_add_windows_resources(<target> <description> [ICON]): the version resource, and with ICON the
# program's icon (drawn from resources/icons/kestrovan.svg), which Explorer and the taskbar show;
# Qt's windows plugin takes the window's icon from the resource named IDI_ICON1.
function(kvn_add_windows_resources target description)
  set(KVN_RC_NAME ${target})
  set(KVN_RC_DESCRIPTION ${description})
  set(KVN_RC_ICON "")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  if("ICON" IN_LIST ARGN)
    set(ico ${CMAKE_BINARY_DIR}/icons-png/kestrovan.ico)
    set(svg ${PROJECT_SOURCE_DIR}/resources/icons/kestrovan.svg)
    add_custom_command(OUTPUT ${ico}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KVN_PNG_ICON_DIR}
      COMMAND ${KVN_ICONRENDER_COMMAND} --ico ${ico} ${svg}
      DEPENDS ${svg} ${KVN_ICONRENDER_DEPENDS}
      COMMENT "Drawing the program's icon" VERBATIM)
    add_custom_target(${target}_ico DEPENDS ${ico})
    add_dependencies(${target} ${target}_ico)
    set(KVN_RC_ICON "IDI_ICON1 ICON \"${ico}\"")
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/resources/kestrovan.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# --- The DLLs beside the programs (mingw-w64) -------------------------------------------------
# An MSVC build takes its DLLs with windeployqt (README, "Building on Windows"). The mingw-w64 build
# puts exactly what the programs load beside them (test-windows runs the programs from the zip, so
# a DLL missing here fails there): Qt's Core, Gui and Widgets, the windows platform plugin, the
# Windows style, and the compiler's C++ runtime, which Qt's DLLs link. They are shipped without
# their debugging symbols (libstdc++ alone has 21 MB of them). The build tree gets them too, with
# Qt Concurrent, Qt Test and the offscreen plugin for the tests, so that every program and test
# there runs as it would from the zip. This file is included once KVN_OUTPUT_DIR is set.
if(MINGW)
  get_target_property(_kvn_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
  if(NOT _kvn_qt_core_dll)
    get_target_property(_kvn_qt_core_dll Qt6::Core IMPORTED_LOCATION)
  endif()
  get_filename_component(KVN_QT_PREFIX "${_kvn_qt_core_dll}/../.." ABSOLUTE)
  # The runtime of the compiler that built Qt (posix threads); the programs link the same one.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                  OUTPUT_VARIABLE _kvn_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
                  OUTPUT_VARIABLE _kvn_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_file(KVN_WINPTHREAD_DLL libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib NO_CMAKE_FIND_ROOT_PATH)

  # <folder in the zip>|<file>
  set(_kvn_shipped ".|${KVN_QT_PREFIX}/bin/Qt6Core.dll" ".|${KVN_QT_PREFIX}/bin/Qt6Gui.dll"
      ".|${KVN_QT_PREFIX}/bin/Qt6Widgets.dll" ".|${_kvn_libstdcxx}" ".|${_kvn_libgcc}" ".|${KVN_WINPTHREAD_DLL}"
      "platforms|${KVN_QT_PREFIX}/plugins/platforms/qwindows.dll"
      "styles|${KVN_QT_PREFIX}/plugins/styles/qwindowsvistastyle.dll")
  set(_kvn_for_tests ".|${KVN_QT_PREFIX}/bin/Qt6Concurrent.dll" ".|${KVN_QT_PREFIX}/bin/Qt6Test.dll"
      "platforms|${KVN_QT_PREFIX}/plugins/platforms/qoffscreen.dll")
  set(_kvn_stripped_dir ${CMAKE_BINARY_DIR}/windows-runtime)
  set(_kvn_stripped "")
  set(_kvn_copy "")
  foreach(entry IN LISTS _kvn_shipped _kvn_for_tests)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 folder)
    list(GET entry 1 dll)
    if(NOT EXISTS "${dll}")
      message(FATAL_ERROR "${dll}, which the Windows programs need, is missing")
    endif()
    get_filename_component(name ${dll} NAME)
    set(out ${_kvn_stripped_dir}/${folder}/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_kvn_stripped_dir}/${folder}
      COMMAND ${CMAKE_STRIP} --strip-debug -o ${out} ${dll}
      DEPENDS ${dll} VERBATIM)
    list(APPEND _kvn_stripped ${out})
    foreach(target_folder ${KVN_OUTPUT_DIR} ${CMAKE_BINARY_DIR}/tests-bin)
      list(APPEND _kvn_copy COMMAND ${CMAKE_COMMAND} -E make_directory ${target_folder}/${folder}
           COMMAND ${CMAKE_COMMAND} -E copy_if_different ${out} ${target_folder}/${folder}/)
    endforeach()
    if("${entry}" MATCHES "^platforms;")
      # A program copied elsewhere by a test finds the DLLs through PATH (WINEPATH under Wine); Qt
      # then looks for its plugins in plugins/ beside the folder of Qt6Core.dll, as in Qt's own.
      list(APPEND _kvn_copy COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/plugins/platforms
           COMMAND ${CMAKE_COMMAND} -E copy_if_different ${out} ${CMAKE_BINARY_DIR}/plugins/platforms/)
    endif()
    if(NOT "${dll}" MATCHES "Qt6Concurrent|Qt6Test|qoffscreen")
      install(FILES ${out} DESTINATION ${folder})
    endif()
  endforeach()
  add_custom_target(kvn_windows_runtime ALL ${_kvn_copy} DEPENDS ${_kvn_stripped}
    COMMENT "Putting the Qt and runtime DLLs beside the programs and tests" VERBATIM)

  # The notices of everything shipped that is not ours.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/windows/licences/ DESTINATION licences)
  # Debian's records of the sources these DLLs were built from, with every licence they carry.
  foreach(pair "libqt6core6:Qt-qtbase-copyright.txt" "gcc-mingw-w64-x86-64-posix-runtime:mingw-w64-gcc-runtime-copyright.txt"
          "mingw-w64-x86-64-dev:mingw-w64-winpthreads-copyright.txt" "libz-mingw-w64-dev:zlib-copyright.txt")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 package)
    list(GET pair 1 name)
    if(EXISTS /usr/share/doc/${package}/copyright)
      install(FILES /usr/share/doc/${package}/copyright DESTINATION licences RENAME ${name})
    endif()
  endforeach()
  foreach(text LGPL-3 GPL-3)
    if(EXISTS /usr/share/common-licenses/${text})
      install(FILES /usr/share/common-licenses/${text} DESTINATION licences RENAME ${text}.txt)
    endif()
  endforeach()
endif()
