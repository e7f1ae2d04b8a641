# A room of the host (a folder under host/) as one static library: every .cpp of the
# folder but those named in EXCLUDE. Its folder is its include path, so a room sees
# another's headers only by linking it; that keeps the rooms' order in the build.
# Used by the handset's build (host/CMakeLists.txt) and the web page's (web/CMakeLists.txt).
get_filename_component(DEMO3D_HOST_DIR ${CMAKE_CURRENT_LIST_DIR}/../host ABSOLUTE)

function(demo3d_host_room target folder)
    cmake_parse_arguments(ROOM "" "" "EXCLUDE;DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${DEMO3D_HOST_DIR}/${folder}/*.cpp)
    foreach(excluded ${ROOM_EXCLUDE})
        list(REMOVE_ITEM sources ${DEMO3D_HOST_DIR}/${folder}/${excluded})
    endforeach()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${DEMO3D_HOST_DIR}/${folder})
    target_link_libraries(${target} PUBLIC demo3d_contract ${ROOM_DEPENDS})
endfunction()
