#pragma once
// What a route of the automation interface works on: the editor (EditContext), the line-type
// palette and the few window services only the window has. Routes are plain functions over an
// McpContext and a request, so the window, the tests and the benchmarks run the same code.
#include "tools/ChainPricking.h"
#include "tools/DrawingLint.h"
#include "tools/EditContext.h"
#include "tools/MarkingTools.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace skivora {

class LinePalette;

// A failure of a request that the dispatch answers with status 500 and the message.
class McpError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One request as the routes see it.
struct McpRequest {
  std::string method; // as received
  std::string path;   // without the query string
  std::string body;   // UTF-8, empty when there is none
};

// One reply; every reply is JSON.
struct McpReply {
  int status = 200;
  std::string body;
  int retryAfterSeconds = 0; // sent as Retry-After when above 0
};

// Where the reply to one request goes; called once, on whichever thread has the reply.
using McpReplySink = std::function<void(McpReply)>;

inline constexpr const char* kMcpContentType = "application/json; charset=utf-8";

// The window's part in the routes beyond editing. Every hook has a default that works without a
// window; the window overrides what it shows.
class McpWindowServices {
public:
  virtual ~McpWindowServices() = default;
  // Runs the drawing check over the document; the window also shows the warnings.
  virtual std::vector<TLintWarning> RunDrawingLint(const EditContext& ctx);
  // The pricking tab's choices (pitch mode, corner mode, pitch, threshold, wanted holes, pitch
  // search); without a window, those the settings hold.
  virtual ChainPrickOptions PrickingOptions(const EditContext& ctx);
  // The simulated thread is shown; the window also ticks its box.
  virtual void ShowStitchPattern(const EditContext& ctx);

  // The editor's New command without the question about unsaved changes. Without a window the
  // editor's own part is done: drawing, backdrops, undo history, palette, layer and file name.
  virtual void NewDocument(const EditContext& ctx, LinePalette& palette);
  // View All: the view fitted to the shapes. Without a window there is no canvas to fit it to,
  // and the view stays.
  virtual void FitView(const EditContext& ctx) { (void)ctx; }
  // The marking tabs' values (the distance mark's length); the tabs' defaults without a window.
  virtual MarkingToolOptions MarkingOptions() const { return {}; }
};

struct McpContext {
  EditContext edit;
  LinePalette& palette;
  McpWindowServices& window;
};

} // namespace skivora
