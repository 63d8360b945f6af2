// COM for the calling thread for as long as the object lives, and COM pointers that release.
#pragma once

#include <objbase.h>

#include <memory>

namespace platform::win32 {

class ComSession {
 public:
  // Apartment-threaded, as the shell's objects expect; a thread already in COM keeps its mode.
  ComSession() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ComSession(const ComSession&) = delete;
  ComSession& operator=(const ComSession&) = delete;
  ~ComSession() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }

 private:
  HRESULT result_;
};

struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComRelease>;

// Memory the shell hands out with CoTaskMemAlloc.
struct TaskMemFree {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};

}  // namespace platform::win32
