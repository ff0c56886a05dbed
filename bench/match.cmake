# A whole one-against-one bot match through golf-relay: turns per minute of wall time, and the
# added latency of a turn hand-over over the relay beside a round trip on loopback.
golf_bench(match_bot_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/match_bot.cpp LIBS nlohmann_json::nlohmann_json)
add_dependencies(match_bot_bench golf golf-backend golf-relay)
target_compile_definitions(match_bot_bench PRIVATE GOLF_BACKEND_BIN="$<TARGET_FILE:golf-backend>"
                           GOLF_RELAY_BIN="$<TARGET_FILE:golf-relay>" GOLF_CLIENT_BIN="$<TARGET_FILE:golf>")
