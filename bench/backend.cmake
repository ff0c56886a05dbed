# Script-function throughput of the game backend against the raw SQLite rate of the same writes.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
golf_bench(backend_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/backend_scripts.cpp
           LIBS golf_backend_service PkgConfig::BENCH_HTTPLIB)
# The three leaderboard requests on 100,000 players (p99 goal: 2 ms each).
golf_bench(backend_leaderboard_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/backend_leaderboard.cpp
           LIBS golf_backend_service)
