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
# Built-in parts and demo documents: the checked-in files of data/ packed into Base64 ZIP
# archives. One fixed entry time per release, so unpacking replaces only the files a user left as
# an earlier release wrote them.
set(SKIVORA_CONTENT_TIME "2026-12-14 00:00:00" CACHE STRING "Entry time of the built-in archives")
add_executable(ArchiveGenerator ${CMAKE_CURRENT_SOURCE_DIR}/document/codegen/ArchiveGenerator.cpp)
target_include_directories(ArchiveGenerator PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ArchiveGenerator PRIVATE skivora_platform)
file(GLOB_RECURSE archive_content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
set(archive_source ${SKIVORA_GENERATED_DIR}/document/BuiltInArchiveData.cpp)
add_custom_command(
  OUTPUT ${archive_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SKIVORA_GENERATED_DIR}/document
  COMMAND ArchiveGenerator ${PROJECT_SOURCE_DIR}/data ${archive_source} "${SKIVORA_CONTENT_TIME}"
  DEPENDS ArchiveGenerator ${archive_content}
  COMMENT "Packing the built-in parts and demo documents"
  VERBATIM)
set(SKIVORA_GENERATED_SOURCES_document ${archive_source})
