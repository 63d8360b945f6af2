# Builds the page (when asked and when its packages are installed) and compresses every file of
# the result into a generated C++ source of the asset table.
#
#   fm_embed_frontend(<generator target> <output .cpp> <out var: folder embedded>)

function(fm_embed_frontend generator output_cpp folder_var)
  set(frontend ${CMAKE_SOURCE_DIR}/frontend)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/frontend.stamp)

  if(FM_BUILD_FRONTEND AND EXISTS ${frontend}/node_modules)
    # Each build folder gets its own output, so that builds side by side do not race.
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/frontend-dist)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${frontend}/assets/* ${frontend}/public/*)
    list(APPEND sources ${frontend}/index.html ${frontend}/ghost.html ${frontend}/package.json
         ${frontend}/package-lock.json ${frontend}/vite.config.ts ${frontend}/tsconfig.json)
    find_program(FM_NPM npm REQUIRED)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${FM_NPM} run --silent build -- --outDir ${folder} --emptyOutDir --logLevel warn
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      WORKING_DIRECTORY ${frontend}
      DEPENDS ${sources}
      COMMENT "Building the page"
      VERBATIM)
  else()
    # Without the page's build the two pages and the public files are served as they are.
    message(STATUS "Page not built (FM_BUILD_FRONTEND off or no frontend/node_modules): embedding the unbuilt pages")
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/frontend-unbuilt)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${frontend}/public/*)
    list(APPEND sources ${frontend}/index.html ${frontend}/ghost.html)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder}
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${frontend}/public ${folder}
      COMMAND ${CMAKE_COMMAND} -E copy ${frontend}/index.html ${frontend}/ghost.html ${folder}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${sources}
      COMMENT "Collecting the unbuilt page"
      VERBATIM)
  endif()

  add_custom_command(OUTPUT ${output_cpp}
    COMMAND ${generator} ${output_cpp} ${folder}
    DEPENDS ${generator} ${stamp}
    COMMENT "Compressing the page into the program"
    VERBATIM)
  set(${folder_var} ${folder} PARENT_SCOPE)
endfunction()
