# 用 velkc 编译语言的模块。
#
#   标准库：标准库/ 下的每个 .velk 是一个模块；velkc 一次读入全部，每个模块生成一个 C++ 文件，
#           编成静态库 velk_stdlib。
#   velk_program(名字 MODULES 文件…)：由标准库和这些模块（通常是一个应用模块）组成的程序。
#           velkc 再读一遍全部库源文件（要知道它们的槽位和函数），只为这些模块和模块表生成 C++。
# 生成的文件在构建目录里，从不手改、不提交。

file(GLOB_RECURSE VELK_LIBRARY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/标准库/*.velk)
list(SORT VELK_LIBRARY_SOURCES)

# 模块路径（相对源码根、去掉 .velk）和生成文件的名字（/ 换成 _）。
function(velk_module_path out file)
  get_filename_component(abs ${file} ABSOLUTE)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
  string(REGEX REPLACE "\\.velk$" "" mod ${rel})
  set(${out} ${mod} PARENT_SCOPE)
endfunction()
function(velk_generated_name out mod)
  string(REPLACE "/" "_" name ${mod})
  set(${out} ${name}.cpp PARENT_SCOPE)
endfunction()

set(VELK_GENERATED_WARNINGS -Wno-unused-label)

set(VELK_STDLIB_DIR ${CMAKE_BINARY_DIR}/velk生成/标准库)
set(VELK_STDLIB_OUTPUTS)
foreach(src ${VELK_LIBRARY_SOURCES})
  velk_module_path(mod ${src})
  velk_generated_name(gen ${mod})
  list(APPEND VELK_STDLIB_OUTPUTS ${VELK_STDLIB_DIR}/${gen})
endforeach()
add_custom_command(
  OUTPUT ${VELK_STDLIB_OUTPUTS}
  COMMAND velkc --根 ${CMAKE_SOURCE_DIR} --输出 ${VELK_STDLIB_DIR} ${VELK_LIBRARY_SOURCES}
  DEPENDS velkc ${VELK_LIBRARY_SOURCES}
  COMMENT "velkc：编译标准库"
  VERBATIM)
add_library(velk_stdlib STATIC ${VELK_STDLIB_OUTPUTS})
target_link_libraries(velk_stdlib PUBLIC velk_runtime)
target_compile_options(velk_stdlib PRIVATE ${VELK_GENERATED_WARNINGS})

function(velk_program name)
  cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_生成)
  set(outputs ${dir}/模块表.cpp)
  set(only)
  set(files)
  foreach(src ${ARG_MODULES})
    get_filename_component(abs ${src} ABSOLUTE)
    velk_module_path(mod ${abs})
    velk_generated_name(gen ${mod})
    list(APPEND outputs ${dir}/${gen})
    list(APPEND only --生成 ${mod})
    list(APPEND files ${abs})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND velkc --根 ${CMAKE_SOURCE_DIR} --输出 ${dir} --模块表 ${only} ${VELK_LIBRARY_SOURCES} ${files}
    DEPENDS velkc ${VELK_LIBRARY_SOURCES} ${files}
    COMMENT "velkc：编译 ${name}"
    VERBATIM)
  add_executable(${name} ${outputs})
  target_link_libraries(${name} PRIVATE velk_stdlib velk_main velk_runtime)
  target_compile_options(${name} PRIVATE ${VELK_GENERATED_WARNINGS})
endfunction()
