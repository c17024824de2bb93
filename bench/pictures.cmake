# SPDX-License-Identifier: MIT
# The adversarial pictures (adversarial_pictures.h) and mkadversarial, which
# writes them for bench/memory.sh. Built with everything else: they need only
# the test metafile writer and zlib, and the renderer's tests draw them.
find_package(ZLIB REQUIRED)
add_library(zora_adversarial_pictures STATIC ${CMAKE_CURRENT_LIST_DIR}/adversarial_pictures.cpp)
target_include_directories(zora_adversarial_pictures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zora_adversarial_pictures PUBLIC zora_writer PRIVATE ZLIB::ZLIB)
target_compile_options(zora_adversarial_pictures PRIVATE ${ZORA_WARNINGS})

add_executable(mkadversarial ${CMAKE_CURRENT_LIST_DIR}/mkadversarial.cpp)
target_link_libraries(mkadversarial PRIVATE zora_adversarial_pictures)
target_compile_options(mkadversarial PRIVATE ${ZORA_WARNINGS})
