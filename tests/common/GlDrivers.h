// Keeps the OpenGL driver libraries of a real-window test loaded to the end.
//
// Mesa keeps a few allocations until the process ends and its driver is
// unloaded when SDL quits; LeakSanitizer then cannot name the module and
// tests/lsan.supp cannot match it. Keeping the GL libraries loaded to the
// end lets their reports be recognised as the system's.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace guitest {

inline void keepGlDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* path = info->dlpi_name;
        if (path && (std::strstr(path, "/dri/") || std::strstr(path, "libGL") ||
                     std::strstr(path, "libgallium") || std::strstr(path, "libLLVM"))) {
          dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

}  // namespace guitest
