// 运行时的总头文件：编译后的模块只包含这一个。
#pragma once

#include "通用值.h"
#include "帧.h"
#include "堆.h"
#include "报错.h"
#include "启动.h"
#include "原语.h"
