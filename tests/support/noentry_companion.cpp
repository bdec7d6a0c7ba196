// A library named like the companion that offers neither entry point.
#if defined(_WIN32)
extern "C" __declspec(dllexport) int NotAnEntryPoint() { return 0; }
#else
extern "C" __attribute__((visibility("default"))) int NotAnEntryPoint() { return 0; }
#endif
