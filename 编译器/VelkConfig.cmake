# Velk 的 CMake 包：find_package(Velk) 之后，任何 CMake 项目都可以写
#
#   velk_program(名字 MODULES 文件…)
#
# 它由装好的标准库和这些模块组成一个本机程序；模块根是项目自己的源码根（CMAKE_SOURCE_DIR），
# 模块路径是源文件相对于它的路径去掉 .velk。编译后的代码要 clang++（[[clang::musttail]]）。
#
# 路径都从这个文件的位置算出（<前缀>/lib/cmake/Velk/），装好的树可以整个搬走。
get_filename_component(_velk_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT CMAKE_CXX_COMPILER_LOADED)
  message(FATAL_ERROR "Velk：要先启用 C++（project(… LANGUAGES CXX)），再 find_package(Velk)")
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "Velk：要用 clang++ 编译（编译后的代码使用 [[clang::musttail]]），"
                      "现在的 C++ 编译器是 ${CMAKE_CXX_COMPILER_ID}；请用 -DCMAKE_CXX_COMPILER=clang++ 配置")
endif()

if(NOT TARGET Velk::runtime)
  include(${CMAKE_CURRENT_LIST_DIR}/VelkTargets.cmake)
endif()

set(VELK_LIBRARY_ROOT ${_velk_prefix}/share/velk)
file(GLOB_RECURSE VELK_LIBRARY_SOURCES ${VELK_LIBRARY_ROOT}/标准库/*.velk)
list(SORT VELK_LIBRARY_SOURCES)
set(VELK_VELKC $<TARGET_FILE:Velk::velkc>)
set(VELK_VELKC_DEPENDS $<TARGET_FILE:Velk::velkc>)
set(VELK_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/Velk函数.cmake)
unset(_velk_prefix)
