#pragma once
// The entries of the fuzz targets kept outside FuzzTargets.cpp; fuzzTargets() lists them all.
#include <string_view>

namespace skivora::fuzz {

// The catalogue's files, the update check, the letter stamps and the parts repository.
void runCatalogShop(std::string_view input);
void runShopIndex(std::string_view input);
void runCatalogExchange(std::string_view input);
void runCatalogArchive(std::string_view input);
void runLetterStamps(std::string_view input);
void runUpdateCheck(std::string_view input);
void runRepository(std::string_view input);

// Backdrop pictures in a document, and the SVG, DXF and STL writers fed with a document's shapes.
void runBackdrop(std::string_view input);
void runVectorExport(std::string_view input);
void runStlExport(std::string_view input);

} // namespace skivora::fuzz
