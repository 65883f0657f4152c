# Builds resource packs (Qt binary resource files) from pack sources.
#
# mh_add_pack(<target> OUTPUT <file>
#             BASE <dir>                 complete pack source: strings.xml, menus/, toolbars/, dialogs/, ...
#             [OVERLAY <dir>]            language files: its dialogs/<id>.xml are text overlays of BASE's
#                                        layouts; every other file replaces BASE's file of the same name
#             [GENERATED_DIR <dir> GENERATED <relative paths> GENERATOR <target>]
#                                        files a build step makes (artwork), added under their relative paths
#             [CPP <file> NAME <name> ROOT <root>])
#                                        also compiles the pack into a C++ source registered under :<root>
#
# The pack file itself is built as part of ALL by <target>.
function(mh_add_pack target)
  cmake_parse_arguments(P "" "OUTPUT;BASE;OVERLAY;GENERATED_DIR;GENERATOR;CPP;NAME;ROOT" "GENERATED" ${ARGN})
  set(aliases "")
  file(GLOB_RECURSE base_files RELATIVE ${P_BASE} CONFIGURE_DEPENDS ${P_BASE}/*.xml ${P_BASE}/*.png)
  foreach(rel IN LISTS base_files)
    string(MAKE_C_IDENTIFIER "${rel}" key)
    set(src_${key} ${P_BASE}/${rel})
    list(APPEND aliases ${rel})
  endforeach()
  if(P_OVERLAY)
    file(GLOB_RECURSE overlay_files RELATIVE ${P_OVERLAY} CONFIGURE_DEPENDS ${P_OVERLAY}/*.xml ${P_OVERLAY}/*.png)
    foreach(rel IN LISTS overlay_files)
      set(alias ${rel})
      if(rel MATCHES "^dialogs/([0-9]+)\\.xml$")
        set(alias "dialogs/${CMAKE_MATCH_1}.texts.xml")
      endif()
      string(MAKE_C_IDENTIFIER "${alias}" key)
      set(src_${key} ${P_OVERLAY}/${rel})
      list(APPEND aliases ${alias})
    endforeach()
  endif()
  foreach(rel IN LISTS P_GENERATED)
    string(MAKE_C_IDENTIFIER "${rel}" key)
    set(src_${key} ${P_GENERATED_DIR}/${rel})
    set_source_files_properties(${P_GENERATED_DIR}/${rel} PROPERTIES GENERATED TRUE)
    list(APPEND aliases ${rel})
  endforeach()
  list(REMOVE_DUPLICATES aliases)
  list(SORT aliases)

  set(content "<RCC>\n  <qresource prefix=\"/\">\n")
  set(deps "")
  foreach(alias IN LISTS aliases)
    string(MAKE_C_IDENTIFIER "${alias}" key)
    string(APPEND content "    <file alias=\"${alias}\">${src_${key}}</file>\n")
    list(APPEND deps ${src_${key}})
  endforeach()
  string(APPEND content "  </qresource>\n</RCC>\n")
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${target}.qrc)
  file(GENERATE OUTPUT ${qrc} CONTENT "${content}")

  # Uncompressed: the pack check refuses compressed entries (packcheck.h).
  add_custom_command(OUTPUT ${P_OUTPUT}
    COMMAND Qt6::rcc --binary --no-compress -o ${P_OUTPUT} ${qrc}
    DEPENDS ${qrc} ${deps} ${P_GENERATOR}
    COMMENT "Building resource pack ${P_OUTPUT}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${P_OUTPUT})
  if(P_GENERATOR)
    add_dependencies(${target} ${P_GENERATOR})
  endif()

  if(P_CPP)
    add_custom_command(OUTPUT ${P_CPP}
      COMMAND Qt6::rcc --name ${P_NAME} --root ${P_ROOT} --no-zstd -o ${P_CPP} ${qrc}
      DEPENDS ${qrc} ${deps} ${P_GENERATOR} VERBATIM)
  endif()
endfunction()
