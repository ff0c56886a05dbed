golf_bench(physics_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/physics_world.cpp LIBS engine_physics)
