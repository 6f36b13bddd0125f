#pragma once

namespace torvo::test {

// Keeps every shared library loaded right now (call it once a GL context exists, so Mesa's
// drivers are among them) until the process ends. SDL unloads the GL libraries with its last GL
// window; memory they still hold would then be reported by LeakSanitizer as leaked, from code it
// can no longer name.
void keepGpuDriverLoaded();

}  // namespace torvo::test
