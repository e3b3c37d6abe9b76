#pragma once
// The decisions of start-up and of the window's life that need no window: language and font
// choice, the command line, the caption, the right-hand panel layout by window height, the id of
// a further program window, and the terms-of-use gate with the release notes.
#include "document/Options.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// The saved language when the table has it, else the platform's, else "en".
std::string chooseLanguage(std::string_view saved, std::string_view platform,
                           const std::function<bool(std::string_view)>& isSupported);

// The table's language id for a platform locale name ("ja_JP.UTF-8" → "ja"). The table files a
// few languages under ids of its own: Simplified Chinese "zh-cn", Brazilian Portuguese "pb",
// Armenian "am", Norwegian "no". "C", "POSIX" and empty names give "en".
std::string platformLanguageId(std::string_view localeName);

// The default text font when the settings name none: Meiryo for Japanese, else Helvetica when
// installed, else Arial when installed, else a common font of Linux systems, else "Arial".
std::string chooseDefaultFont(std::string_view langId, const FontListBox& fonts);

// Walks the command line as the program always has: "--instance-id" (any case) marks a window
// started by another one and opens nothing; any other argument, while nothing was opened yet,
// opens the first argument. True when a document was opened or the window is such a further
// window. A loader that throws ends the walk; the exception reaches the caller.
bool OpenProjectFromCommandLine(const std::vector<std::string>& args,
                                const std::function<bool(const std::string&)>& loadProject);

// True when the command line marks a window started by another program window.
bool isFurtherInstance(const std::vector<std::string>& args);

// True when the command line names a document for the window to open (its first argument is not
// "--instance-id"), whether or not it then opens: the demo document stays closed for it.
bool namesDocument(const std::vector<std::string>& args);

// "name - Skivora ver3.7.5", or "Skivora ver3.7.5" without a file.
std::string windowCaption(std::string_view filePath);

// Above 1080 pixels the palette panel joins the right-hand column; up to 1080 it is a column of
// its own.
enum class RightPanelLayout { OneColumn, TwoColumns };
RightPanelLayout rightPanelLayoutFor(int windowHeight);

// The width the left tool panel's scroll box wants: the panel's width, plus 16 pixels for the
// scroll bar when the box is lower than the panel. nullopt when the change would be 0.5 px or less.
std::optional<float> fittedLeftScrollWidth(float panelWidth, float panelHeight, float scrollBoxHeight,
                                           float currentWidth);

// The id handed to a further program window: the time as "hhnnsszzz".
std::string instanceIdFromTime(int hours, int minutes, int seconds, int milliseconds);

// The windows that show the program's own documents.
class DocumentsPresenter {
public:
  virtual ~DocumentsPresenter() = default;
  // The terms of use; with requireAgreement, true means the user agreed.
  virtual bool showLicense(const std::string& langId, bool requireAgreement) = 0;
  virtual void showReadMe(const std::string& langId) = 0;
};

// Shows the terms of use when the current version was not accepted yet, and the release notes
// after a version change. False when the terms were refused (the program then ends). Records the
// acceptance in the settings and calls termsAccepted, when given, before anything else is shown,
// so the acceptance can be written at once; the version is recorded when the settings are next
// written. extractDemoProject, when given, unpacks the demo documents again after a version change.
bool ShowDocumentsOnFirstStart(TSK_Options& options, const std::string& langId, DocumentsPresenter& presenter,
                               const std::function<void()>& extractDemoProject = {},
                               const std::function<void()>& termsAccepted = {});

} // namespace skivora
