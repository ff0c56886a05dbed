# Parsing of worksheet feeds and the sheet cache format.
golf_bench(sheets_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sheets_feed.cpp
  LIBS golf_sheets golf_tables golf_core engine_platform engine_core)
