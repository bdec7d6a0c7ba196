# The translator parser's GetArgs road beside getopt_long_only (glibc only).
if(NOT WIN32)
  qora_add_benchmark(bench_getargs SOURCES bench_getargs.cpp)
endif()
