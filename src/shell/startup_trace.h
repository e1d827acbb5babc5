// Marks of the start-up steps, for measuring where start-up time goes. The program itself records
// nothing: a measuring build installs a sink that timestamps each mark (bench/norvane_traced.cpp).
#pragma once

namespace nv {

using StartupTraceSink = void (*)(const char *step);

void SetStartupTraceSink(StartupTraceSink sink);
// Hands the name of the step just finished to the sink, if one is installed.
void StartupMark(const char *step);

} // namespace nv
