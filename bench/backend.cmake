# Script-function throughput of the game backend against the raw SQLite rate of the same writes.
golf_bench(backend_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/backend_scripts.cpp
           LIBS golf_backend_service PkgConfig::HTTPLIB)
# The three leaderboard requests on 100,000 players (p99 goal: 2 ms each).
golf_bench(backend_leaderboard_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/backend_leaderboard.cpp
           LIBS golf_backend_service)
