# The named-argument parser: construction over many pairs and names, and one real process
# with a long command line (the helper driver of the tests, when they are built).
qora_add_benchmark(bench_named SOURCES bench_named.cpp)
if(TARGET named_args_helper)
  target_compile_definitions(bench_named PRIVATE QORA_NAMED_HELPER="$<TARGET_FILE:named_args_helper>")
  target_link_libraries(bench_named PRIVATE qora_test_support)
  add_dependencies(bench_named named_args_helper)
endif()
