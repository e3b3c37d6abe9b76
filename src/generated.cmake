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

# The built-in thread catalogue.
add_executable(ThreadCatalogGenerator ${CMAKE_CURRENT_SOURCE_DIR}/stitching/codegen/ThreadCatalogGenerator.cpp)
set(thread_data ${CMAKE_CURRENT_SOURCE_DIR}/stitching/threads.tsv)
set(thread_source ${SKIVORA_GENERATED_DIR}/stitching/ThreadCatalogData.cpp)
add_custom_command(
  OUTPUT ${thread_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SKIVORA_GENERATED_DIR}/stitching
  COMMAND ThreadCatalogGenerator ${thread_data} ${thread_source}
  DEPENDS ThreadCatalogGenerator ${thread_data}
  COMMENT "Generating the thread catalogue from threads.tsv"
  VERBATIM)
set(SKIVORA_GENERATED_SOURCES_stitching ${thread_source})
