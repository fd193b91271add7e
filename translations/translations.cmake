# The translations of both programs' texts, one .ts file a language (translations/README.md), built into
# the ui library as :/i18n/korrabin_<language>.qm. Included from ui/CMakeLists.txt.
set(translations_dir ${PROJECT_SOURCE_DIR}/translations)
file(GLOB ts_files CONFIGURE_DEPENDS ${translations_dir}/korrabin_*.ts)
set(KORRABIN_TS_FILES ${ts_files} CACHE INTERNAL "The .ts files, one a language")

# Every text the windows show comes from the code of these folders; the core marks its texts with
# KORRABIN_TRANSLATE_NOOP (raster/translate.h) instead of Qt's macro.
set(translated_dirs raster tiles ui demo editor)
set(translated_sources)
set(translated_includes)
foreach(dir ${translated_dirs})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  list(APPEND translated_sources ${dir_sources})
  list(APPEND translated_includes ${PROJECT_SOURCE_DIR}/${dir})
endforeach()
set(lupdate_options -locations none -no-obsolete -source-language zh_TW
                    -tr-function-alias QT_TRANSLATE_NOOP+=KORRABIN_TRANSLATE_NOOP)

# Targets ui_lupdate and update_translations bring the .ts files up to date with the code; the build
# makes the .qm files and embeds them.
qt_add_translations(ui TS_FILES ${KORRABIN_TS_FILES} SOURCES ${translated_sources}
                    INCLUDE_DIRECTORIES ${translated_includes} LUPDATE_OPTIONS ${lupdate_options}
                    RESOURCE_PREFIX /i18n)

# The build fails while a text of the code has no finished translation in some .ts file, or a .ts file
# still holds a text the code no longer has: check.cmake runs lupdate on copies of the .ts files.
set(check_dir ${CMAKE_CURRENT_BINARY_DIR}/translations_check)
list(JOIN translated_sources "\n" sources_lines)
file(WRITE ${check_dir}/sources.lst.new "${sources_lines}\n")
configure_file(${check_dir}/sources.lst.new ${check_dir}/sources.lst COPYONLY)
# Lists go to the script with "|" between their items: a ";" would split the command's arguments. The tests
# run the same check on .ts files of their own.
list(JOIN lupdate_options "|" options_arg)
list(JOIN KORRABIN_TS_FILES "|" ts_arg)
set(KORRABIN_TRANSLATIONS_CHECK_ARGS -DLUPDATE=$<TARGET_FILE:Qt6::lupdate> "-DOPTIONS=${options_arg}"
    -DSOURCES=${check_dir}/sources.lst CACHE INTERNAL "Arguments of translations/check.cmake but the .ts files")
add_custom_command(OUTPUT ${check_dir}/complete.stamp
                   COMMAND ${CMAKE_COMMAND} ${KORRABIN_TRANSLATIONS_CHECK_ARGS} "-DTS_FILES=${ts_arg}"
                           -DWORK_DIR=${check_dir} -P ${translations_dir}/check.cmake
                   COMMAND ${CMAKE_COMMAND} -E touch ${check_dir}/complete.stamp
                   DEPENDS ${translated_sources} ${KORRABIN_TS_FILES} ${translations_dir}/check.cmake
                   COMMENT "Checking that every text has a finished translation"
                   VERBATIM)
add_custom_target(translations_check ALL DEPENDS ${check_dir}/complete.stamp)
add_dependencies(ui translations_check)
