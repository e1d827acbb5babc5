/*
 * Keeps one global sink pointer; StartupMark forwards step names only while one is set.
 */
#include "shell/startup_trace.h"

namespace nv {

namespace {
StartupTraceSink g_sink = nullptr;
} // namespace

void SetStartupTraceSink(StartupTraceSink sink) {
    g_sink = sink;
}

void StartupMark(const char *step) {
    if (g_sink) g_sink(step);
}

} // namespace nv
