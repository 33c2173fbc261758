// Class names from the compiler's type data, demangled the Itanium way.
#include <vcl/classes.h>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

String TObject::ClassName() const {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? String(name.get()) : String(typeid(*this).name());
}
