# Network layer: messages per second through the relay, and the relay's added latency beside a
# direct ENet connection.
golf_bench(net_relay_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_relay.cpp LIBS engine_net golf_relay_lib)
