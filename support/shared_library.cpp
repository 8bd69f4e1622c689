#include "support/shared_library.h"

#include <dlfcn.h>

#include "support/errors.h"

namespace vantrel {

SharedLibrary::SharedLibrary(const char* name) : name_(name) {
  handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw Error("Cannot load " + name_ + ": " + (reason ? reason : "unknown"));
  }
}

void* SharedLibrary::Symbol(const char* symbol) const {
  void* address = dlsym(handle_, symbol);
  if (address == nullptr) throw Error(name_ + " lacks the function " + symbol);
  return address;
}

}  // namespace vantrel
