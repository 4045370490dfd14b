# The browser build (Emscripten): the game's page in ${CMAKE_BINARY_DIR}/site, a static folder
# that any web server can serve: index.html, the program (doctors-house.js and .wasm), the
# content packs (content-first.pack and content-rest.pack) and the page's own files.
set(dh_web_dir ${PROJECT_SOURCE_DIR}/engine/backends/web)
file(GLOB dh_web_srcs CONFIGURE_DEPENDS ${dh_web_dir}/*.cpp)
# The desktop's store files, content folder and OGG reader serve the browser as they are: the
# browser's file system holds the content pack and the saves.
add_library(engine_web STATIC ${dh_web_srcs}
            ${PROJECT_SOURCE_DIR}/engine/backends/desktop/FileStoreService.cpp
            ${PROJECT_SOURCE_DIR}/engine/backends/desktop/FolderFiles.cpp
            ${PROJECT_SOURCE_DIR}/engine/backends/headless/SilentAudioService.cpp)
target_link_libraries(engine_web PUBLIC engine)
# The browser's backend and its page include from the source root, the desktop's files among them.
target_include_directories(engine_web PUBLIC ${PROJECT_SOURCE_DIR})

set(dh_site ${CMAKE_BINARY_DIR}/site)
file(GLOB dh_web_app_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/web/*.cpp)
add_executable(doctors-house ${dh_web_app_srcs})
target_link_libraries(doctors-house PRIVATE game engine_web)
set_target_properties(doctors-house PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${dh_site}
                      LINK_DEPENDS ${dh_web_dir}/dh_web.js)
# The page's program, and the play build (cmake/WebPlay.cmake) linked the same way.
set(dh_page_link_options
  "SHELL:--js-library ${dh_web_dir}/dh_web.js"
  -fwasm-exceptions -lidbfs.js
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,FS_createPath,FS_createDataFile,FS_createPreloadedFile,addRunDependency,removeRunDependency
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free)
target_link_options(doctors-house PRIVATE ${dh_page_link_options})

# The content in two packs (app/web/make-packs.py): the loader's, which the page fetches before
# the game starts, and the rest, which it fetches once the first picture is up. The fonts are
# files of the site, which the page gives the browser before the game starts, and so are the
# sounds (site/content/sound), which the game fetches when it first plays them.
file(GLOB_RECURSE dh_content_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
add_custom_command(
  OUTPUT ${dh_site}/content-first.pack ${dh_site}/content-rest.pack
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dh_site}
  COMMAND python3 ${PROJECT_SOURCE_DIR}/app/web/make-packs.py ${PROJECT_SOURCE_DIR}/content
          ${dh_site}/content-first.pack ${dh_site}/content-rest.pack
  DEPENDS ${dh_content_files} ${PROJECT_SOURCE_DIR}/app/web/make-packs.py
  COMMENT "Packing the content for the page")
file(GLOB dh_site_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/web/site/*)
set(dh_site_copies)
foreach(f ${dh_site_files})
  get_filename_component(n ${f} NAME)
  if(n STREQUAL "index.html")
    continue()
  endif()
  add_custom_command(OUTPUT ${dh_site}/${n} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${dh_site}/${n} DEPENDS ${f})
  list(APPEND dh_site_copies ${dh_site}/${n})
endforeach()
file(GLOB dh_sounds CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/sound/*.ogg)
foreach(f ${dh_sounds})
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${dh_site}/content/sound/${n} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${dh_site}/content/sound/${n}
                     DEPENDS ${f})
  list(APPEND dh_site_copies ${dh_site}/content/sound/${n})
endforeach()
foreach(f HouseSans.ttf HouseHei.ttf LICENSE-Apache-2.0.txt)
  add_custom_command(OUTPUT ${dh_site}/fonts/${f}
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/content/fonts/${f} ${dh_site}/fonts/${f}
                     DEPENDS ${PROJECT_SOURCE_DIR}/content/fonts/${f})
  list(APPEND dh_site_copies ${dh_site}/fonts/${f})
endforeach()
# The page, with the range of the loader's piece of the Chinese font, which is cut beside it.
set(dh_loader_clip ${PROJECT_SOURCE_DIR}/content/clips/AssetLoadScene.xml)
add_custom_command(OUTPUT ${dh_site}/index.html ${dh_site}/fonts/HouseHei-loader.ttf
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${dh_site}/fonts
                   COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/app/web/loader-font.py
                           ${PROJECT_SOURCE_DIR}/content/fonts/HouseHei.ttf ${dh_loader_clip}
                           ${PROJECT_SOURCE_DIR}/app/web/site/index.html
                           ${dh_site}/fonts/HouseHei-loader.ttf ${dh_site}/index.html
                   DEPENDS ${PROJECT_SOURCE_DIR}/app/web/loader-font.py ${PROJECT_SOURCE_DIR}/content/fonts/HouseHei.ttf
                           ${dh_loader_clip} ${PROJECT_SOURCE_DIR}/app/web/site/index.html)
list(APPEND dh_site_copies ${dh_site}/index.html)
add_custom_command(OUTPUT ${dh_site}/icon.svg
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/doctors-house.svg ${dh_site}/icon.svg
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/doctors-house.svg)
list(APPEND dh_site_copies ${dh_site}/icon.svg)
add_custom_target(site ALL DEPENDS ${dh_site}/content-first.pack ${dh_site_copies})
add_dependencies(doctors-house site)
# The service worker lists every file of the site and is versioned by their contents: it is
# written once the program is linked.
add_custom_command(TARGET doctors-house POST_BUILD
  COMMAND python3 ${PROJECT_SOURCE_DIR}/app/web/make-sw.py ${dh_site} ${PROJECT_SOURCE_DIR}/app/web/sw.js.in
  COMMENT "Writing the site's service worker")

include(${PROJECT_SOURCE_DIR}/cmake/WebPlay.cmake)
