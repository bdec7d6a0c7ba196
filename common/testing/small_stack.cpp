// A thread with a small stack: POSIX asks for that size; Windows (where Wine ignores the
// size asked for below 1 MiB) takes the rest of an ordinary thread's stack first.
#include "small_stack.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace qora::testing {
namespace {

struct Call {
  std::size_t stackBytes;
  const std::function<void()>* body;
};

}  // namespace

bool RunOnStackOf(std::size_t stackBytes, const std::function<void()>& body) {
  Call call{stackBytes, &body};
#if defined(_WIN32)
  const HANDLE thread = ::CreateThread(
      nullptr, 0,
      [](void* raw) -> DWORD {
        const auto* c = static_cast<const Call*>(raw);
        ULONG_PTR low = 0;
        ULONG_PTR high = 0;
        ::GetCurrentThreadStackLimits(&low, &high);
        const auto here = reinterpret_cast<ULONG_PTR>(&low);
        // Each page is touched on the way down, so the stack grows into what is taken.
        if (here - low > c->stackBytes) {
          volatile char* taken = static_cast<char*>(__builtin_alloca(here - low - c->stackBytes));
          taken[0] = 0;
        }
        (*c->body)();
        return 0;
      },
      &call, 0, nullptr);
  if (thread == nullptr) return false;
  const bool joined = ::WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0;
  ::CloseHandle(thread);
  return joined;
#else
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  const bool sized = ::pthread_attr_setstacksize(&attributes, stackBytes) == 0;
  pthread_t thread;
  const bool started = sized && ::pthread_create(
                                    &thread, &attributes,
                                    [](void* raw) -> void* {
                                      (*static_cast<const Call*>(raw)->body)();
                                      return nullptr;
                                    },
                                    &call) == 0;
  ::pthread_attr_destroy(&attributes);
  return started && ::pthread_join(thread, nullptr) == 0;
#endif
}

}  // namespace qora::testing
