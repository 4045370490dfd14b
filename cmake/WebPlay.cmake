# The play build: the game's page with the machine playing the story's route in it (the
# browser tests open index.html?play=en or ?play=cn). It is built into ${CMAKE_BINARY_DIR}/play,
# beside the site and never into it: served at play/ next to the site's files, it uses the
# site's content pack, fonts and sounds.
set(dh_play_dir ${PROJECT_SOURCE_DIR}/app/web/play)
set(dh_player_srcs ${PROJECT_SOURCE_DIR}/app/playthrough/Playthrough.cpp ${PROJECT_SOURCE_DIR}/app/playthrough/Route.cpp
                   ${dh_play_dir}/WebHand.cpp ${dh_play_dir}/PlayMain.cpp)
add_executable(doctors-house-play ${PROJECT_SOURCE_DIR}/app/web/GamePage.cpp ${PROJECT_SOURCE_DIR}/app/web/Inspect.cpp
               ${dh_player_srcs})
target_link_libraries(doctors-house-play PRIVATE game engine_web)
# The player waits for the page inside its steps: Asyncify unwinds its calls and rewinds them
# at the next look, and the functions it goes through cannot hold WebAssembly's exception
# handlers. The player's files are built without exceptions (nothing it calls lets one out),
# the C++ library's inline functions kept to each file so that the game's own keep theirs.
set_source_files_properties(${dh_player_srcs} PROPERTIES COMPILE_OPTIONS "-fno-exceptions;-D_LIBCPP_HIDE_FROM_ABI_PER_TU=1")
set_target_properties(doctors-house-play PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/play
                      LINK_DEPENDS "${dh_web_dir}/dh_web.js;${dh_play_dir}/dh_play.js")
target_link_options(doctors-house-play PRIVATE ${dh_page_link_options}
  "SHELL:--js-library ${dh_play_dir}/dh_play.js"
  -sASYNCIFY "-sASYNCIFY_IMPORTS=[\"emscripten_sleep\"]" "-sASYNCIFY_ONLY=[\"dh_play_start\",\"play::*\"]" -sASYNCIFY_STACK_SIZE=65536)
add_dependencies(doctors-house-play site)
