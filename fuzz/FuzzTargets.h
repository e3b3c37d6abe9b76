#pragma once
// The fuzz targets: each takes one input as the program would meet it from outside (path text, a
// shape's JSON, a document file, the shape clipboard file, the pricking-iron file, a number
// field's expression, the settings file, a translation file, an SVG drawing, a request to the
// automation interface, the catalogue's files, the letter-stamp sets, the update file, the parts
// repository, a backdrop's picture, a document's shapes handed to the SVG, DXF and STL writers)
// and runs it through the program's own readers, then checks that what the
// program writes of it reads back (a request: that it is answered without a message box and
// leaves whole shapes). The libFuzzer programs in this folder and the replay test under tests/fuzz
// call the same entries.
//
// An entry returns normally for every input the program handles. Anything else is a finding: an
// exception other than the reader's own error type escapes, a check fails (FuzzFinding), or a
// sanitizer stops the run.
#include <stdexcept>
#include <string_view>
#include <vector>

namespace skivora::fuzz {

// A check of the program's own promises failed for this input.
class FuzzFinding : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

struct FuzzTarget {
  const char* name; // also the folder of its inputs under corpus-regressions
  void (*run)(std::string_view input);
};

// path_text, shape_json, document, clipboard, iron_file, expression, ini, tsv, svg, automation,
// catalog_shop, shop_index, catalog_exchange, catalog_archive, letter_stamps, update_check,
// repository, backdrop, vector_export, stl_export.
const std::vector<FuzzTarget>& fuzzTargets();
// The target of that name, or null.
const FuzzTarget* findFuzzTarget(std::string_view name);

} // namespace skivora::fuzz
