# 安装：cmake --install <构建目录> --prefix <前缀> 装进
#
#   bin/           网站资料生成、网站资料检查、velkc、velk
#   lib/           libvelk_runtime.a、libvelk_stdlib.a、libvelk_main.a（只有 main）
#   include/velk/  运行时的全部头文件（安装时列出运行时文件夹里的 *.h，不在这里一个个写）
#   share/velk/标准库/  标准库的源文件（velkc 编译程序时要读它们，知道槽位和函数）
#   lib/cmake/Velk/     CMake 包：VelkConfig.cmake、版本、导入的目标（Velk::runtime、Velk::stdlib、
#                       Velk::main、Velk::velkc）、Velk函数.cmake（velk_program）和清单检查
#
# 装好的文件彼此之间只用相对路径（包从自己的位置算出前缀，velk 从自己的位置找库），整个树可以搬走。
# 构建时的 VK_GC_STRESS 和 VK_SANITIZE 随包带给使用者（编译定义、链接选项），装好的库才链接得上。
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELK_VERSION 0.2.0)
set(VELK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velk)

set_target_properties(velk_runtime PROPERTIES EXPORT_NAME runtime)
set_target_properties(velk_stdlib PROPERTIES EXPORT_NAME stdlib)
set_target_properties(velk_main PROPERTIES EXPORT_NAME main)
set_target_properties(velkc PROPERTIES EXPORT_NAME velkc)
if(VK_GC_STRESS)
  target_compile_definitions(velk_runtime INTERFACE $<INSTALL_INTERFACE:VK_GC_STRESS>)
endif()
if(VK_SANITIZE)
  target_link_options(velk_runtime INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
endif()

install(TARGETS velk_runtime velk_stdlib velk_main velkc EXPORT VelkTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velk)
install(TARGETS velk_site velk_check velk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/运行时支持库/原生/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velk
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/标准库 DESTINATION ${CMAKE_INSTALL_DATADIR}/velk
        FILES_MATCHING PATTERN "*.velk")
install(EXPORT VelkTargets NAMESPACE Velk:: DESTINATION ${VELK_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VelkConfigVersion.cmake
                                 VERSION ${VELK_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/VelkConfig.cmake ${CMAKE_BINARY_DIR}/VelkConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/Velk函数.cmake ${CMAKE_CURRENT_LIST_DIR}/Velk清单检查.cmake
        DESTINATION ${VELK_INSTALL_CMAKEDIR})
