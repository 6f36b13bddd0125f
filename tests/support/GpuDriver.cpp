#include "support/GpuDriver.h"

#include <dlfcn.h>
#include <link.h>

namespace torvo::test {

void keepGpuDriverLoaded() {
  // Opening a loaded library again with RTLD_NOLOAD | RTLD_NODELETE loads nothing; it only marks
  // the library as never to be unloaded.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace torvo::test
