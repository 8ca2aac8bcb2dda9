# GLUT::GLUT for the Windows build: the static freeglut that tools/cross/build-freeglut-windows.sh built
# from Debian's source package (`make windows` runs it first). Its target brings FREEGLUT_STATIC
# and the system libraries it needs (opengl32, winmm, gdi32).
set(FREEGLUT_PREFIX ${CMAKE_BINARY_DIR}/freeglut
    CACHE PATH "freeglut built for Windows by tools/cross/build-freeglut-windows.sh")
find_package(FreeGLUT CONFIG PATHS ${FREEGLUT_PREFIX} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TARGET FreeGLUT::freeglut_static)
  message(FATAL_ERROR "no static freeglut in ${FREEGLUT_PREFIX}: run "
                      "tools/cross/build-freeglut-windows.sh ${CMAKE_BINARY_DIR} (or make windows)")
endif()
add_library(GLUT::GLUT ALIAS FreeGLUT::freeglut_static)
