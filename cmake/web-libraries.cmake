# OpenGL::GL, OpenGL::GLU and GLUT::GLUT for the browser build (Emscripten, see `make web`).
# Emscripten brings GLUT and a fixed-function GL emulation over WebGL; web/gl_gaps.* fill what
# the viewer needs beyond it. GLU's quadrics and camera functions and freeglut's teapot are
# compiled from Debian's source packages (tools/cross/web-sources.sh): the emulation's own gluLookAt
# (Emscripten 3.1.6) hands its arguments to the matrix library in the wrong order and leaves
# the matrix as it was, so libglu's replaces it, and its gluPerspective with it.
enable_language(C)

set(WEB_DEBIAN_SOURCES ${CMAKE_BINARY_DIR}/debian-sources
    CACHE PATH "Debian's freeglut and libglu sources, unpacked by tools/cross/web-sources.sh")
file(GLOB freeglut_source LIST_DIRECTORIES true ${WEB_DEBIAN_SOURCES}/freeglut/src/freeglut-*)
file(GLOB glu_source LIST_DIRECTORIES true ${WEB_DEBIAN_SOURCES}/libglu/src/glu-*)
if(NOT IS_DIRECTORY "${freeglut_source}" OR NOT IS_DIRECTORY "${glu_source}")
  message(FATAL_ERROR "no freeglut and libglu sources in ${WEB_DEBIAN_SOURCES}: run "
                      "tools/cross/web-sources.sh ${CMAKE_BINARY_DIR} (or make web)")
endif()

# The gaps layer itself calls the emulation directly; whatever links OpenGL::GL is compiled
# with web/gl_gaps.h forced in, so its calls go through the layer.
add_library(web_gl_gaps STATIC web/gl_gaps.cpp)
target_include_directories(web_gl_gaps PRIVATE ${CMAKE_SOURCE_DIR})
add_library(web_gl INTERFACE)
target_compile_options(web_gl INTERFACE "SHELL:-include ${CMAKE_SOURCE_DIR}/web/gl_gaps.h")
target_link_libraries(web_gl INTERFACE web_gl_gaps)
target_link_options(web_gl INTERFACE -sLEGACY_GL_EMULATION=1)
add_library(OpenGL::GL ALIAS web_gl)

# GLU's quadrics and its camera and projection functions, as libglu has them; their warnings
# are upstream's, not ours.
add_library(glu_parts STATIC ${glu_source}/src/libutil/quad.c ${glu_source}/src/libutil/project.c)
target_include_directories(glu_parts PRIVATE ${glu_source}/include ${glu_source}/src/include)
target_compile_options(glu_parts PRIVATE -w)
target_link_libraries(glu_parts PUBLIC web_gl)
add_library(OpenGL::GLU ALIAS glu_parts)

# freeglut's teapot and the shape code that draws it, copied beside web/freeglut's stand-in
# for freeglut's internal header so that their #include "fg_internal.h" finds that one.
set(teapot_folder ${CMAKE_BINARY_DIR}/freeglut-teapot)
set(teapot_sources)
foreach(file fg_teapot.c fg_teapot_data.h fg_geometry.c fg_gl2.h)
  configure_file(${freeglut_source}/src/${file} ${teapot_folder}/${file} COPYONLY)
endforeach()
foreach(file fg_internal.h fg_state.c)
  configure_file(${CMAKE_SOURCE_DIR}/web/freeglut/${file} ${teapot_folder}/${file} COPYONLY)
endforeach()
add_library(freeglut_teapot STATIC
  ${teapot_folder}/fg_teapot.c ${teapot_folder}/fg_geometry.c ${teapot_folder}/fg_state.c)
target_include_directories(freeglut_teapot PRIVATE ${freeglut_source}/include)
target_compile_options(freeglut_teapot PRIVATE -w)
add_library(web_glut INTERFACE)
target_link_libraries(web_glut INTERFACE freeglut_teapot web_gl)
add_library(GLUT::GLUT ALIAS web_glut)
