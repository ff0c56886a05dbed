# Logo to home against a local backend: the six start-up requests and the whole load.
golf_bench(account_startup_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/account_startup.cpp
           LIBS golf_content_scenes golf_account engine_backend engine_input)
add_dependencies(account_startup_bench golf-backend)
target_compile_definitions(account_startup_bench PRIVATE GOLF_BACKEND_BIN="$<TARGET_FILE:golf-backend>")
