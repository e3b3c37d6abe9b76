# Sources generated at build time from data files. Programs in codegen/ folders run during the
# build only; what they write joins the library of their folder.
set(SKIVORA_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)

# Built-in phrases of the translation table.
add_executable(PhraseTableGenerator ${CMAKE_CURRENT_SOURCE_DIR}/translations/codegen/PhraseTableGenerator.cpp)
set(phrase_data ${CMAKE_CURRENT_SOURCE_DIR}/translations/phrases.tsv)
set(phrase_source ${SKIVORA_GENERATED_DIR}/translations/BuiltInPhraseData.cpp)
add_custom_command(
  OUTPUT ${phrase_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SKIVORA_GENERATED_DIR}/translations
  COMMAND PhraseTableGenerator ${phrase_data} ${phrase_source}
  DEPENDS PhraseTableGenerator ${phrase_data}
  COMMENT "Generating the built-in phrases from phrases.tsv"
  VERBATIM)
set(SKIVORA_GENERATED_SOURCES_translations ${phrase_source})
