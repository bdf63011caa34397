# 用 velkc 编译语言的模块（源码树里的构建）。
#
#   标准库：标准库/ 下的每个 .velk 是一个模块；velkc 一次读入全部，每个模块生成一个 C++ 文件，
#           编成静态库 velk_stdlib。哪些模块是库模块就是这里的 GLOB 找到的文件（加了文件下一次构建
#           就重新配置）；初始化顺序由 velkc 从模块的 导入/转出 排出，不另记名单。生成的文件名按
#           这个排好序的文件列表编号（模块<i>.cpp），与初始化顺序无关。
#   velk_program(名字 MODULES 文件…)：见 Velk函数.cmake；装好的 CMake 包（find_package(Velk)）
#           提供同一个函数。
# 目标另有 Velk:: 的别名（Velk::velkc、Velk::runtime、Velk::stdlib、Velk::main），与装好的包里
# 导入的目标同名，所以 velk_program 在两处写法一样。

file(GLOB_RECURSE VELK_LIBRARY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/标准库/*.velk)
list(SORT VELK_LIBRARY_SOURCES)
set(VELK_LIBRARY_ROOT ${CMAKE_SOURCE_DIR})
set(VELK_VELKC $<TARGET_FILE:velkc>)
set(VELK_VELKC_DEPENDS velkc)
set(VELK_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
# 源码树里生成的 C++ 和手写的代码一样，警告即错误（见 Velk函数.cmake）。
set(VELK_GENERATED_WARNINGS -Wall -Wextra -Werror)
include(${CMAKE_CURRENT_LIST_DIR}/Velk函数.cmake)

add_executable(Velk::velkc ALIAS velkc)
add_library(Velk::runtime ALIAS velk_runtime)
add_library(Velk::main ALIAS velk_main)

velk_generate(VELK_STDLIB_OUTPUTS ${CMAKE_BINARY_DIR}/velk生成/标准库 "编译标准库" SOURCES ${VELK_LIBRARY_SOURCES})
add_library(velk_stdlib STATIC ${VELK_STDLIB_OUTPUTS})
target_link_libraries(velk_stdlib PUBLIC velk_runtime)
target_compile_options(velk_stdlib PRIVATE ${VELK_GENERATED_WARNINGS})
add_library(Velk::stdlib ALIAS velk_stdlib)
