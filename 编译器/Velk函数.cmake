# velk_program(名字 MODULES 文件…)：由标准库和这些模块（通常是一个应用模块）组成的程序。
#
# 源码树里（Velk程序.cmake）和装好的 CMake 包（VelkConfig.cmake）共用这个文件。用到的变量：
#   VELK_VELKC          velkc 的路径（可以是生成器表达式）
#   VELK_VELKC_DEPENDS  自定义命令要依赖的 velkc（源码树里是目标 velkc，装好的是文件）
#   VELK_LIBRARY_ROOT   标准库的根：标准库/**/*.velk 在它下面
#   VELK_LIBRARY_SOURCES 全部标准库源文件
#   VELK_CMAKE_DIR      这个文件所在的目录（找 Velk清单检查.cmake）
# 和目标 Velk::stdlib、Velk::main、Velk::runtime。
#
# 模块根是调用者项目的源码根（CMAKE_SOURCE_DIR）：模块路径是源文件相对于它的路径去掉 .velk。
# velkc 再读一遍全部库源文件（要知道它们的槽位和函数），只为这些模块和模块表生成 C++。
# 库模块的初始化顺序由 velkc 从它们的 导入/转出 排出（模块表.cpp 的 排定模块顺序），这里不记。
#
# 生成的文件名由这里按位置定：第 i 个模块写到 模块<i>.cpp，模块表写到 模块表.cpp（--生成到、
# --模块表到），所以 CMake 不必知道 velkc 怎样从模块路径得出 C++ 名字，任何能做文件名的模块路径
# 都能构建（只有含 ; 的路径不行：CMake 的列表用它分隔）。velkc 另写清单 清单.tsv（模块路径 → 文件
# → C++ 前缀），构建时由 Velk清单检查.cmake 核对它列出的正是这些文件。
# 生成的文件在构建目录里，从不手改、不提交。

# 生成的 C++ 在 -Wall -Wextra 下没有警告：字面量的每个非 ASCII 字节都写成转义，用不到的局部值
# 不写出来（不用关掉哪一个警告）。源码树里的构建（Velk程序.cmake）另加 -Werror；装好的包默认不加，
# 用户换了更新的编译器也不会因为新增的警告而构建失败。
if(NOT DEFINED VELK_GENERATED_WARNINGS)
  set(VELK_GENERATED_WARNINGS -Wall -Wextra)
endif()

# 模块路径：相对模块根、去掉 .velk（按字面，不解析符号链接，与 velkc 相同）。
function(velk_module_path out file root)
  get_filename_component(abs ${file} ABSOLUTE)
  file(RELATIVE_PATH rel ${root} ${abs})
  string(REGEX REPLACE "\\.velk$" "" mod ${rel})
  set(${out} ${mod} PARENT_SCOPE)
endfunction()

# 为 源文件… 生成 C++ 的自定义命令。输出变量 out 得到生成的全部 .cpp（按位置）。
#   velk_generate(out 目录 说明 [MODULE_TABLE] SOURCES 要生成的源文件… READ 另外读入的源文件…)
function(velk_generate out dir comment)
  cmake_parse_arguments(ARG "MODULE_TABLE" "" "SOURCES;READ" ${ARGN})
  set(outputs)
  set(args)
  set(files)
  set(i 0)
  foreach(src ${ARG_SOURCES})
    math(EXPR i "${i} + 1")
    get_filename_component(abs ${src} ABSOLUTE)
    # 库源文件按库的根算模块路径，其余按调用者项目的根。
    set(root ${CMAKE_SOURCE_DIR})
    if(abs IN_LIST VELK_LIBRARY_SOURCES)
      set(root ${VELK_LIBRARY_ROOT})
    endif()
    velk_module_path(mod ${abs} ${root})
    list(APPEND outputs ${dir}/模块${i}.cpp)
    list(APPEND args --生成到 ${mod} 模块${i}.cpp)
    if(NOT abs IN_LIST ARG_READ)
      list(APPEND files ${abs})
    endif()
  endforeach()
  set(table OFF)
  if(ARG_MODULE_TABLE)
    list(APPEND outputs ${dir}/模块表.cpp)
    list(APPEND args --模块表到 模块表.cpp)
    set(table ON)
  endif()
  set(roots --根 ${VELK_LIBRARY_ROOT})
  if(NOT CMAKE_SOURCE_DIR STREQUAL VELK_LIBRARY_ROOT)
    list(APPEND roots --根 ${CMAKE_SOURCE_DIR})
  endif()
  add_custom_command(
    OUTPUT ${outputs} ${dir}/清单.tsv
    COMMAND ${VELK_VELKC} ${roots} --输出 ${dir} --清单 ${dir}/清单.tsv ${args} ${ARG_READ} ${files}
    COMMAND ${CMAKE_COMMAND} -DVELK_MANIFEST=${dir}/清单.tsv -DVELK_MODULE_COUNT=${i} -DVELK_MODULE_TABLE=${table}
            -P ${VELK_CMAKE_DIR}/Velk清单检查.cmake
    DEPENDS ${VELK_VELKC_DEPENDS} ${ARG_READ} ${files}
    COMMENT "velkc：${comment}"
    VERBATIM)
  set(${out} ${outputs} PARENT_SCOPE)
endfunction()

function(velk_program name)
  cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})
  velk_generate(outputs ${CMAKE_CURRENT_BINARY_DIR}/${name}_生成 "编译 ${name}" MODULE_TABLE
                SOURCES ${ARG_MODULES} READ ${VELK_LIBRARY_SOURCES})
  add_executable(${name} ${outputs})
  target_link_libraries(${name} PRIVATE Velk::stdlib Velk::main Velk::runtime)
  target_compile_options(${name} PRIVATE ${VELK_GENERATED_WARNINGS})
endfunction()
