# The editor program. Its windows live in a library of their own so the GUI tests drive the same code.
# Defaults short enough for the contact line's fixed width.
set(KORRABIN_CONTACT_TEAM "製作小組" CACHE STRING "Team name on the About box's contact line")
set(KORRABIN_CONTACT_MAIL "korrabin@example.org" CACHE STRING "Mail address behind the About box's contact line")
set(KORRABIN_WEB_URL "https://korrabin.example.org/" CACHE STRING "Web address of the About box's web line")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/aboutinfo.h.in ${CMAKE_CURRENT_BINARY_DIR}/aboutinfo.h @ONLY)

add_library(mosvane_ui STATIC
  main.cpp main.h
  history.cpp history.h
  kinddlg.cpp kinddlg.h
  about.cpp about.h
  picturedlg.cpp picturedlg.h
)
target_include_directories(mosvane_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(mosvane_ui PUBLIC tiles drawgrid ui Qt6::Widgets)
# The program's picture, kept with the desktop icons made from it.
set(program_picture ${PROJECT_SOURCE_DIR}/packaging/korrabin.bmp)
set_source_files_properties(${program_picture} PROPERTIES QT_RESOURCE_ALIAS korrabin.bmp)
qt_add_resources(mosvane_ui "mosvane_pictures" PREFIX "/" FILES ${program_picture})

add_executable(mosvane mosvane.cpp)
target_link_libraries(mosvane PRIVATE mosvane_ui)
set_target_properties(mosvane_ui mosvane PROPERTIES AUTOMOC ON)
