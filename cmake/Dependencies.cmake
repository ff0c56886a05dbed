# Every library the project takes from Debian, looked up once here (scripts/packages/*.txt lists
# the packages). Targets made from pkg-config are GLOBAL so that any folder can link them by name.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET GLOBAL bullet)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(SDL2_MEDIA REQUIRED IMPORTED_TARGET GLOBAL sdl2 SDL2_ttf SDL2_image)

# ENet (libenet-dev) ships no CMake or pkg-config file of its own.
find_path(ENET_INCLUDE_DIR enet/enet.h REQUIRED)
find_library(ENET_LIBRARY NAMES enet REQUIRED)
add_library(golf_enet INTERFACE)
target_include_directories(golf_enet SYSTEM INTERFACE ${ENET_INCLUDE_DIR})
target_link_libraries(golf_enet INTERFACE ${ENET_LIBRARY})

if(GOLF_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
