// Every key the program's code asks the translation table for has a built-in phrase, so no control,
// menu or message reads English in every language because its key is missing from the table.
//
// The check reads the sources (their folder comes from the build) and collects the string-literal
// keys of the lookup calls, in the forms the code uses:
// - lookups by key: windowText, translate, translateOr, translateFormatted, message,
//   getTranslation, getMessage, the dialogs' Tr, messageText (also that of the messages made below
//   the window, with their English), the controllers' text(key, design text), and the leather
//   panel's phrase (text with its values filled);
// - errors that carry a phrase's key until told in the user's language: SvgImportError, and the
//   messages made in braces (key, English, names, reason) for SideFileError, SettingsFileError
//   and a kept m_told;
// - names registered with a design text, whose name is the key the window translates them by:
//   the frame's addAction, submenu, addTopTab and addRightTab, and the panels' button, check,
//   radio and checkBox makers that take a name and a design text.
// A key built at run time from a stem ("cmbCornerMode_" + index) is not a whole literal and is left
// to the tests of its own feature.
#include "translations/TMultiLang.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#ifndef SKIVORA_SOURCE_DIR
#error "SKIVORA_SOURCE_DIR names the program's source folder"
#endif

namespace {

// One form of lookup: calls of `function` whose argument `keyArgument` (counted from 0) is a
// string literal standing alone; with designText, only where the next argument is a literal too.
struct LookupForm {
  const char* function;
  std::size_t keyArgument;
  bool designText;
};

const LookupForm kForms[] = {
    {"windowText", 0, false},
    {"translate", 0, false},
    {"translateFormatted", 0, false},
    {"translateOr", 0, false},
    {"message", 0, false},
    {"getTranslation", 1, false},
    {"getMessage", 1, false},
    {"Tr", 0, false},
    {"messageText", 0, false},
    {"phrase", 0, false},
    {"text", 0, true},
    {"addAction", 1, false},
    {"submenu", 2, false},
    {"addTopTab", 0, false},
    {"addRightTab", 0, false},
    {"button", 0, true},
    {"check", 0, true},
    {"radio", 0, true},
    {"checkBox", 0, true},
    {"SvgImportError", 0, false},
};

struct Use {
  std::string function;
  std::string where; // file:line
};

// What carries a message made in braces whose first member is its key: the carrier's name, up to
// the brace's opening.
const char* const kToldCarriers[] = {"SideFileError(", "SettingsFileError(", "m_told{"};

std::string readAll(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool isNameChar(char c)
{
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// One argument of a call: the text of a string literal that is the whole argument, else nothing.
using Argument = std::optional<std::string>;

// The first arguments of the call whose '(' is at `open`, at most `count` of them. A literal
// followed by more than blanks (a stem joined with "+") is an expression, not a key.
std::vector<Argument> callArguments(std::string_view text, std::size_t open, std::size_t count)
{
  std::vector<Argument> args;
  std::size_t i = open + 1;
  const auto skipBlanks = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  const auto skipLiteral = [&] { // i at the opening quote; ends after the closing one
    for (++i; i < text.size() && text[i] != '"'; ++i)
      if (text[i] == '\\') ++i;
    ++i;
  };
  while (args.size() < count && i < text.size()) {
    skipBlanks();
    Argument arg;
    if (i < text.size() && text[i] == '"') {
      const std::size_t from = i + 1;
      skipLiteral();
      const std::size_t to = i - 1;
      skipBlanks();
      if (i < text.size() && (text[i] == ',' || text[i] == ')')) arg = std::string(text.substr(from, to - from));
    }
    // To the end of the argument, over nested brackets and literals.
    int depth = 0;
    while (i < text.size() && !(depth == 0 && (text[i] == ',' || text[i] == ')'))) {
      if (text[i] == '"') {
        skipLiteral();
        continue;
      }
      if (text[i] == '(' || text[i] == '{' || text[i] == '[') ++depth;
      if (text[i] == ')' || text[i] == '}' || text[i] == ']') --depth;
      ++i;
    }
    args.push_back(arg);
    if (i >= text.size() || text[i] == ')') break;
    ++i; // the comma
  }
  return args;
}

// Every literal key of every lookup in the sources, with where it is asked for.
std::multimap<std::string, Use> lookedUpKeys(const std::filesystem::path& root)
{
  std::multimap<std::string, Use> keys;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::filesystem::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
    // The table's own code handles keys as data, not as lookups.
    if (path.parent_path().filename() == "translations" || path.parent_path().filename() == "codegen") continue;
    const std::string text = readAll(path);
    for (const LookupForm& form : kForms) {
      const std::string call = std::string(form.function) + "(";
      for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        if (at > 0 && isNameChar(text[at - 1])) continue;
        const std::size_t wanted = form.keyArgument + (form.designText ? 2 : 1);
        const auto args = callArguments(text, at + call.size() - 1, wanted);
        if (args.size() < wanted || !args[form.keyArgument]) continue;
        if (form.designText && !args[form.keyArgument + 1]) continue;
        const auto line = 1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n');
        keys.emplace(*args[form.keyArgument],
                     Use{form.function, std::filesystem::relative(path, root).string() + ":" + std::to_string(line)});
      }
    }
    for (const std::string carrier : kToldCarriers) {
      for (std::size_t at = text.find(carrier); at != std::string::npos; at = text.find(carrier, at + 1)) {
        if (at > 0 && isNameChar(text[at - 1])) continue;
        std::size_t i = at + carrier.size();
        const auto skipBlanks = [&] {
          while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        };
        skipBlanks();
        if (carrier.back() == '(') {
          if (i >= text.size() || text[i] != '{') continue;
          ++i;
          skipBlanks();
        }
        if (i >= text.size() || text[i] != '"') continue;
        const std::size_t end = text.find('"', i + 1);
        if (end == std::string::npos) continue;
        const std::string key = text.substr(i + 1, end - i - 1);
        i = end + 1;
        skipBlanks();
        if (i >= text.size() || text[i] != ',') continue;
        const auto line = 1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n');
        keys.emplace(key, Use{carrier.substr(0, carrier.size() - 1),
                              std::filesystem::relative(path, root).string() + ":" + std::to_string(line)});
      }
    }
  }
  return keys;
}

TEST(LookedUpKeys, EveryKeyTheCodeLooksUpHasABuiltInPhrase)
{
  const std::filesystem::path root = SKIVORA_SOURCE_DIR;
  ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
  const auto keys = lookedUpKeys(root);

  // The scan itself works: it finds the lookups of every kind the window is made of.
  std::set<std::string> formsSeen;
  for (const auto& [key, use] : keys) formsSeen.insert(use.function);
  for (const char* form : {"windowText", "translate", "text", "addAction", "submenu", "button", "check"})
    EXPECT_TRUE(formsSeen.count(form)) << "no lookup by " << form << " found; has it been renamed?";
  EXPECT_GT(keys.size(), 200u);

  const skivora::TMultiLang table;
  for (const auto& [key, use] : keys)
    EXPECT_FALSE(table.getTranslation("en", key).empty())
        << "\"" << key << "\" (" << use.function << " at " << use.where << ") has no phrase in the table";
}

// The keys the window's added controls and the text tool's hints ask for, by name.
TEST(LookedUpKeys, FindsTheAddedControlsAndHints)
{
  const auto keys = lookedUpKeys(SKIVORA_SOURCE_DIR);
  for (const char* key :
       {"miTransform", "actSetGridBackgroundBlack", "actSetGridBackgroundWhite", "actRecalcIntersections",
        "actOpenRepository", "PartsRepository", "btnClose", "chkTextCCW_hint", "nbTextRadius1_hint",
        "nbTextTracking_hint", "svg_err_not_xml", "svg_err_viewbox", "svg_msg_path_errors", "svg_msg_copies_left_out",
        "svg_msg_clips_not_applied", "svg_msg_clips_text", "svg_msg_clips_out_of_range", "svg_msg_clips_refused",
        "svg_msg_paths_cut_at_limit"})
    EXPECT_TRUE(keys.count(key)) << key;
  EXPECT_TRUE(keys.count("svg_msg_unreadable_sizes"));
}

// The messages made below the window: file errors, expressions, printing, PDF files, the new
// window, the built-in parts, the letter-stamp file.
TEST(LookedUpKeys, FindsTheMessagesMadeBelowTheWindow)
{
  const auto keys = lookedUpKeys(SKIVORA_SOURCE_DIR);
  for (const char* key :
       {"fileCannotWrite", "fileCannotRead", "fileNotOrdinary", "fileTooLarge", "exprDivisionByZero", "exprUnbalanced",
        "exprWholeNumber", "printerNoPage", "pdfNotReadable", "pdfPasswordPrompt", "newWindowNotStarted",
        "pictureNotRead", "builtInPartsNotUnpacked", "LS_fileKeptAs", "LS_fileNotKept", "LS_fileUnread"})
    EXPECT_TRUE(keys.count(key)) << key;
}

// The side-file and settings messages, carried as key and English until told.
TEST(LookedUpKeys, FindsTheMessagesCarriedUntilTold)
{
  const auto keys = lookedUpKeys(SKIVORA_SOURCE_DIR);
  for (const char* key : {"sideFileBusy", "sideFileUnreadable", "sideFileNoBackupName", "settingsNotWritten",
                          "settingsFolderNotMade", "repositoryPartNotWritten"})
    EXPECT_TRUE(keys.count(key)) << key;
}

} // namespace
