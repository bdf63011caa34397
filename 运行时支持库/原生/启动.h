// 启动与运行时配置。
#pragma once

#include "帧.h"

extern int 全局参数数量;
extern char** 全局参数值;
extern uint64_t 栈大小;          // 槽位
extern uint64_t 初始堆大小值;    // 槽位

// 完整的启动过程：过滤参数、读配置、分配堆和值栈、安装全局异常处理器、
// 植入底帧，再以底帧调用 入口。所有模块跑完后返回 0。
int Velk_运行(int argc, char** argv, 编译函数 入口);
