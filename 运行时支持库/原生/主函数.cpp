// 进程入口：把控制交给运行时的启动过程，程序入口由模块表生成。
#include "启动.h"

// The value returned by the runtime becomes the process exit status.
int main(int argc, char** argv) { return Velk_运行(argc, argv, Velk_程序入口); }
