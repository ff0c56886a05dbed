golf_bench(bench_round SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/round_bot.cpp LIBS golf_content_courses engine_physics engine_input)
