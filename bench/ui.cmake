# UI layer on its own: flattening 500 widgets into the draw list, a ray cast through them, and
# 500 running tweens per frame. (The full 500-widget software-rendered frame is in render.cmake.)
golf_bench(bench_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ui_layout.cpp LIBS engine_ui engine_tween engine_core)
