golf_bench(bench_gameplay SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gameplay_shot.cpp LIBS golf_content_courses engine_physics)
