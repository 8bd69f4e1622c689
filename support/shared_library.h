// Shared libraries loaded on first use instead of at start-up: every library
// linked directly is mapped and relocated on every start of the program,
// also by commands that never use it. POSIX only (dlopen).
#pragma once

#include <string>

namespace vantrel {

class SharedLibrary {
 public:
  // Loads name (an soname such as "libX11.so.6"); raises Error naming the
  // library and the loader's reason when it cannot be loaded. The library
  // stays loaded for the life of the process.
  explicit SharedLibrary(const char* name);

  // Sets function to the library's symbol name; raises Error when the
  // library lacks it.
  template <typename Function>
  void Bind(const char* symbol, Function& function) const {
    function = reinterpret_cast<Function>(Symbol(symbol));
  }

 private:
  void* Symbol(const char* symbol) const;

  std::string name_;
  void* handle_ = nullptr;
};

}  // namespace vantrel
