/*
 * Windows entry point: passes the instance and show command to start-up and returns its result.
 */
#include "shell/startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    return nv::NorvaneMain(instance, showCommand);
}
