golf_bench(bench_render SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_frame.cpp LIBS engine_render)
