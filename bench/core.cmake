golf_bench(bench_core SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core_frame.cpp LIBS engine_core)
